#pragma once
// The menu's item shop: the four item counts, and one buy button per item that sells one item per
// press while the balance covers its price.
#include <array>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/coins/Game_Shop.h"

class PanelShop : public hp::Component {
 public:
  hp::Ref<hp::ui::Text> text_IncreasesSpeedCount;
  hp::Ref<hp::ui::Text> text_SlowsStudentCount;
  hp::Ref<hp::ui::Text> text_TeleportationsCount;
  hp::Ref<hp::ui::Text> text_AdditionalNotebooksCount;
  hp::Ref<hp::ui::Button> button_IncreasesSpeedCount;
  hp::Ref<hp::ui::Button> button_SlowsStudentCount;
  hp::Ref<hp::ui::Button> button_TeleportationsCount;
  hp::Ref<hp::ui::Button> button_AdditionalNotebooksCount;

  // Exposes "UA_Buy(0)" to "UA_Buy(3)" for the four buy buttons.
  PanelShop();
  // Polls the counts and the balance every frame while the panel is shown.
  void update() override { _InitUI(); }

  // Buys one item when the balance covers its price; every press refreshes the panel.
  void UA_Buy(int itemNumber);

 private:
  void _InitUI();
  std::array<hp::ui::Text*, Game_Shop::kItemCount> _CountTexts() const;
  std::array<hp::ui::Button*, Game_Shop::kItemCount> _BuyButtons() const;
};

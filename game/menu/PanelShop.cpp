/*
 * Sells items through Game_Shop and shows what the player owns and can afford. Counts and prices
 * come from Game_Shop and the balance from the Shop wallet, all read again on each refresh.
 */
#include "game/menu/PanelShop.h"

#include <string>

#include "game/coins/Game_Shop.h"
#include "game/coins/Shop.h"

namespace {
constexpr hp::ui::Color kGreen{0, 1, 0, 1};
constexpr hp::ui::Color kRed{1, 0, 0, 1};
}  // namespace

PanelShop::PanelShop() {
  for (int item = 0; item < Game_Shop::kItemCount; ++item)
    expose("UA_Buy(" + std::to_string(item) + ")", [this, item] { UA_Buy(item); });
}

void PanelShop::UA_Buy(int itemNumber) {
  Game_Shop::MY_Buy(itemNumber);
  _InitUI();
}

void PanelShop::_InitUI() {
  auto texts = _CountTexts();
  auto buttons = _BuyButtons();
  Shop* wallet = Shop::This();
  for (int item = 0; item < Game_Shop::kItemCount; ++item) {
    int count = Game_Shop::Count(item);
    texts[item]->text = std::to_string(count);
    texts[item]->color = count > 0 ? kGreen : kRed;
    // Without a wallet every button is disabled; a balance equal to the price is enough. Price
    // must yield a value for each item below kItemCount.
    buttons[item]->setInteractable(wallet && wallet->Goods() >= *Game_Shop::Price(item));
  }
}

// The position here is the item number given to Game_Shop, so this order and that of _BuyButtons
// must match its numbering.
std::array<hp::ui::Text*, Game_Shop::kItemCount> PanelShop::_CountTexts() const {
  return {&*text_IncreasesSpeedCount, &*text_SlowsStudentCount, &*text_TeleportationsCount,
          &*text_AdditionalNotebooksCount};
}

std::array<hp::ui::Button*, Game_Shop::kItemCount> PanelShop::_BuyButtons() const {
  return {&*button_IncreasesSpeedCount, &*button_SlowsStudentCount, &*button_TeleportationsCount,
          &*button_AdditionalNotebooksCount};
}

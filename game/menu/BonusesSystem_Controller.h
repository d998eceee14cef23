#pragma once
// The welcome gift: 50 coins and a notice on the first load of "Menu", once per installation. The
// store remembers it by the presence of its key.
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "game/shell/Singleton.h"

class BonusesSystem_Controller : public Singleton<BonusesSystem_Controller> {
 public:
  static constexpr const char* giftKey = "BonusesSystem_Controller - _Gift_50_Coins";
  static constexpr int kGiftCoins = 50;

  // Registers, then listens for scene loads: subscribed before the scene-loaded event of its own
  // scene, so the gift also comes when the controller sits in "Menu" itself.
  void awake() override;
  void onDestroy() override;

 private:
  void _SceneLoaded(const hp::SceneInfo& scene);
  // Gives the gift while it is due and the menu and the wallet are there to take it.
  void _Gift_50_Coins();

  hp::Event<const hp::SceneInfo&>::Id _subscription = 0;
};

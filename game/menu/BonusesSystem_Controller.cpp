#include "game/menu/BonusesSystem_Controller.h"

#include "engine/core/prefs.h"
#include "game/coins/Shop.h"
#include "game/menu/Menu.h"

void BonusesSystem_Controller::awake() {
  if (!RegisterSingleton()) return;
  _subscription = engine().scenes().sceneLoaded.subscribe([this](const hp::SceneInfo& s) { _SceneLoaded(s); });
}

void BonusesSystem_Controller::onDestroy() {
  if (_subscription) engine().scenes().sceneLoaded.unsubscribe(_subscription);
}

void BonusesSystem_Controller::_SceneLoaded(const hp::SceneInfo& scene) {
  if (scene.name == "Menu") _Gift_50_Coins();
}

void BonusesSystem_Controller::_Gift_50_Coins() {
  auto& prefs = engine().prefs();
  if (prefs.hasKey(giftKey)) return;
  Menu* menu = Menu::This();
  Shop* wallet = Shop::This();
  if (!menu || !menu->canvasMenu || !wallet) {
    // Marking the gift given without coins to give would lose it for good: it stays due.
    hp::log::error(std::string("BonusesSystem_Controller: the welcome gift waits for the next menu: no ") +
                   (wallet ? "main menu" : "coin wallet") + " in this scene");
    return;
  }
  // The key and the coins reach the disk in the same end-of-frame commit.
  prefs.setInt(giftKey, 1);
  menu->canvasMenu->UA_PanelGift50Coins();
  wallet->MY_AddGoods(kGiftCoins);
}

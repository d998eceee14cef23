#pragma once
// A real "Game" scene for the HUD's tests, with the coin wallet beside it (as "Entry" leaves it), an
// empty "Menu" and "Finish", an in-memory store and no network date. The level is a small one given
// as text, or the school.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/prefs.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/coins/Game_Shop.h"
#include "game/coins/Shop.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/game_scene.h"
#include "scenes/level/level_file.h"
#include "scenes/shop_screens.h"
#include "tests/game/chase_fixture.h"

namespace hp::test {

// The chase's small level with two teleport points, h and i.
inline const std::string kHudLevel = kChaseLevel + "teleports = h i\n";

struct HudSetup {
  ChaseSettings settings;
  std::string level = kHudLevel;  // empty: the school
  int coins = 0;
  int items[Game_Shop::kItemCount] = {0, 0, 0, 0};
  bool autoStep = false;  // off, the teacher stands where it starts unless a test steps
};

inline const char* kItemButtons[Game_Shop::kItemCount] = {
    "Canvas_Game/InterfaceMenu/Items/ButtonIncreaseSpeed", "Canvas_Game/InterfaceMenu/Items/ButtonSlowStudent",
    "Canvas_Game/InterfaceMenu/Items/ButtonTeleportation", "Canvas_Game/InterfaceMenu/Items/ButtonAdditionalNotebook"};
inline const char* kShopRows[Game_Shop::kItemCount] = {"IncreaseSpeed", "SlowStudent", "Teleportation",
                                                       "AdditionalNotebook"};
inline std::string shopBuyButton(int item) {
  return std::string("Canvas_Game/ShopWindow/Card/") + kShopRows[item] + "/ButtonBuy";
}
inline std::string shopCount(int item) { return std::string("Canvas_Game/ShopWindow/Card/") + kShopRows[item] + "/Count"; }
inline std::string itemCount(int item) { return std::string(kItemButtons[item]) + "/Count"; }

struct HudWorld {
  std::unique_ptr<Engine> e;

  explicit HudWorld(const HudSetup& s = {}) {
    auto prefs = chasePrefs(s.settings);
    prefs->setInt(Shop::goodsKey, s.coins);
    for (int i = 0; i < Game_Shop::kItemCount; ++i) prefs->setInt(Game_Shop::keys[i], s.items[i]);
    e = makeEngine(std::move(prefs));
    MultiSceneManager::ConfigureDateSource({});  // no network date: the wallet renews nothing
    auto data = std::make_shared<scenes::GameSceneData>(scenes::loadGameSceneData(HP_SOURCE_DIR "/data", false));
    if (!s.level.empty()) data->level = level::parseLevel(s.level, "hud_test.txt");
    e->registerPrefab("Prefabs/MultiSceneManager", [](GameObject& g) { g.addComponent<MultiSceneManager>(); });
    e->scenes().add("Game", [data](Engine& en) {
      scenes::buildWallet(en);
      scenes::buildGameScene(en, *data);
    });
    e->scenes().add("Menu", [](Engine&) {});
    e->scenes().add("Finish", [](Engine&) {});
    e->loadFirstScene("Game");
    e->frame(1.0f / 60);
    if (!s.autoStep) rule().UA_AutoToggleSwitch(false);
  }

  // A click by path, as a player would; the frame after it has run.
  void click(const std::string& path) {
    auto r = ui::click(*e, path);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    e->frame(1.0f / 60);
  }
  void slide(const std::string& path, float value) {
    auto r = ui::setSlider(*e, path, value);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    e->frame(1.0f / 60);
  }
  void useItem(int item) { click(kItemButtons[item]); }
  void wait(double seconds) { runFor(*e, seconds); }

  bool shown(const std::string& path) const { return ui::inspect(*e, path).active; }
  std::string text(const std::string& path) const { return ui::inspect(*e, path).text.value_or("<no text>"); }
  ui::Color colorOf(const std::string& path) const {
    GameObject* g = e->find(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? g->getComponent<ui::Text>()->color : ui::Color{};
  }
  float timeScale() const { return e->time().timeScale; }
  int coins() const { return Shop::This()->Goods(); }
  std::string scene() const { return e->scenes().activeScene().name; }
};

inline constexpr ui::Color kGreen{0, 1, 0, 1};
inline constexpr ui::Color kRed{1, 0, 0, 1};

}  // namespace hp::test

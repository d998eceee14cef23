// A player's way through the coins and items, in the real screens on a real store file: the welcome
// gift's coins buy two items in the menu's item shop, a game on easy at double speed spends both from
// the HUD (and pauses once), the teacher bot plays it to the end, and after a restart the store holds
// the coins, counts and result the game left.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/prefs.h"
#include "engine/ui/ui_automation.h"
#include "game/bot/teacher_bot.h"
#include "game/coins/Game_Shop.h"
#include "game/coins/Shop.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/finish_scene.h"
#include "scenes/game_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/shop_screens.h"
#include "tests/game/chase_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace hp;
using namespace hp::test;

// Index for index with the result array of the test, which is filled from these keys before the
// restart and compared with them after it.
const char* kResultKeys[] = {"Game Result - Is Win", "Game Result - Time", "Game Result - Book Count"};

// "Entry" with the scene manager and the wallet, then the real "Menu", "Game" and "Finish".
struct Player {
  std::unique_ptr<Engine> e;

  explicit Player(const std::filesystem::path& store) {
    auto r = Prefs::open(store);
    // Has to come before the next statement, which moves the store out of r. It is an EXPECT
    // because the ASSERT macros return from the function and cannot be used in a constructor.
    EXPECT_TRUE(r.prefs) << r.error;
    e = std::make_unique<Engine>(EnginePaths{HP_SOURCE_DIR "/data", store.parent_path()}, std::move(r.prefs), 11);
    MultiSceneManager::ConfigureDateSource({});
    auto links = scenes::loadLinks(HP_SOURCE_DIR "/data");
    // Loaded once and shared with the "Game" builder, which runs after this constructor has
    // returned. The lambda holds its own pointer, so the data lives as long as the builder does;
    // links is copied into its lambdas for the same reason.
    auto game = std::make_shared<scenes::GameSceneData>(scenes::loadGameSceneData(HP_SOURCE_DIR "/data", false));
    e->registerPrefab("Prefabs/MultiSceneManager", [](GameObject& g) { g.addComponent<MultiSceneManager>(); });
    e->scenes().add("Entry", [](Engine& en) {
      en.createObject("MultiSceneManager").addComponent<MultiSceneManager>();
      scenes::buildWallet(en);
    });
    e->scenes().add("Menu", [links](Engine& en) { scenes::buildMenu(en, links); });
    e->scenes().add("Game", [game](Engine& en) { scenes::buildGameScene(en, *game); });
    e->scenes().add("Finish", [links](Engine& en) { scenes::buildFinish(en, links.resultsRateUs); });
    e->loadFirstScene("Entry");
    // One frame lets the scene manager and the wallet of "Entry" start before a test loads another
    // scene.
    run(*e, 1);
  }

  void load(const char* scene) {
    e->scenes().loadScene(scene);
    run(*e, 2);
  }
  void click(const std::string& path) {
    auto r = ui::click(*e, path);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and later checks may fail as a consequence. The first failure is the one to read.
    ASSERT_TRUE(r) << path << ": " << r.reason;
    run(*e, 1);
  }
  std::string text(const std::string& path) const { return ui::inspect(*e, path).text.value_or("<none>"); }
  std::string scene() const { return e->scenes().activeScene().name; }
  Prefs& prefs() { return e->prefs(); }
};

const std::string kShopPanel = "Canvas_Menu/PanelShop/";
const std::string kBeforeStart = "Canvas_Menu/PanelSettingsBeforeStart/Card/";
const std::string kItems = "Canvas_Game/InterfaceMenu/Items/";

TEST(HudEndToEnd, GiftCoinsBuyItemsInTheMenuTheHudSpendsThemAndTheStoreKeepsTheGame) {
  TempDir dir;
  int result[3];
  {
    // The block ends this player's life before the second one opens the same file, which is what
    // makes it a restart.
    Player p(dir / "settings.db");
    p.load("Menu");
    EXPECT_EQ(Shop::This()->Goods(), 50);  // the welcome gift
    runFor(*p.e, 0.75);
    p.click("Canvas_Menu/PanelGift50Coins/ButtonThanks");

    p.click("Canvas_Menu/Main/Buttons/ButtonShop");
    runFor(*p.e, 0.75);
    // One of each item takes the balance from 50 to exactly 0, so the test relies on the two
    // prices adding up to the gift. Changing either price breaks the steps that follow.
    p.click(kShopPanel + "IncreaseSpeed/ButtonBuy");
    p.click(kShopPanel + "Teleportation/ButtonBuy");
    EXPECT_EQ(Shop::This()->Goods(), 0);
    EXPECT_EQ(p.text(kShopPanel + "IncreaseSpeed/Count"), "1");
    EXPECT_EQ(p.text(kShopPanel + "Teleportation/Count"), "1");
    p.click("Canvas_Menu/ButtonExit");

    p.click("Canvas_Menu/Main/Buttons/ButtonPlay");
    p.click(kBeforeStart + "ButtonEasy");
    p.click(kBeforeStart + "ButtonSpeed2");
    p.click(kBeforeStart + "ButtonStart");
    run(*p.e, 1);
    ASSERT_EQ(p.scene(), "Game");
    EXPECT_EQ(p.text(kItems + "ButtonIncreaseSpeed/Count"), "1");

    p.click(kItems + "ButtonIncreaseSpeed");
    EXPECT_TRUE(rule().isIncreasedSpeed);
    p.click(kItems + "ButtonTeleportation");
    p.click("Canvas_Game/TeleportationMap/Card/Map/Point2");
    // Point2 on the map stands for spawnPoints[2]. The small tolerance allows for a physics step
    // moving the placed body slightly.
    EXPECT_LT(distance(teacher().transform().position(), hud().spawnPoints[2]->transform().position()), 1e-3f);
    EXPECT_EQ(p.text(kItems + "ButtonIncreaseSpeed/Count"), "0");
    EXPECT_EQ(p.text(kItems + "ButtonTeleportation/Count"), "0");
    p.click("Canvas_Game/InterfaceMenu/ButtonPause");
    EXPECT_EQ(p.e->time().timeScale, 0);
    p.click("Canvas_Game/PauseMenu/Card/ButtonContinue");
    EXPECT_EQ(p.e->time().timeScale, 2);  // the speed mode, not 1

    // Added only now, so that the bot does not move the teacher during the item and pause checks
    // above.
    p.e->createObject("TeacherBot").addComponent<bot::TeacherBot>(11);
    ASSERT_TRUE(runUntil(*p.e, [&] { return p.scene() == "Finish"; }, 600)) << "the game did not end";
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(p.prefs().hasKey(kResultKeys[i])) << kResultKeys[i];
      result[i] = p.prefs().getInt(kResultKeys[i], -1);
    }
    // Either outcome is accepted, since the test is about the result being stored and not about
    // who wins. The values read here are what the restarted player must find.
    EXPECT_TRUE(result[0] == 0 || result[0] == 1);
    EXPECT_GT(result[1], 0);
  }

  Player again(dir / "settings.db");
  EXPECT_EQ(Shop::This()->Goods(), 0);
  EXPECT_EQ(again.prefs().getInt(Shop::goodsKey, -1), 0);
  // Each item must be at zero: two were bought and spent, the others were not bought at all.
  for (int item = 0; item < Game_Shop::kItemCount; ++item) EXPECT_EQ(Game_Shop::Count(item), 0) << item;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again.prefs().getInt(kResultKeys[i], -1), result[i]) << kResultKeys[i];
  again.load("Menu");
  runFor(*again.e, 1);
  EXPECT_EQ(Shop::This()->Goods(), 0);  // the gift came once
  again.click("Canvas_Menu/Main/Buttons/ButtonShop");
  runFor(*again.e, 0.75);
  EXPECT_EQ(again.text(kShopPanel + "IncreaseSpeed/Count"), "0");
  // With no coins left the button must refuse the purchase before any press.
  EXPECT_FALSE(*ui::inspect(*again.e, kShopPanel + "IncreaseSpeed/ButtonBuy").interactable);
}

}  // namespace

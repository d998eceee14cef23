// The welcome gift: 50 coins and its notice on the first load of "Menu", once per installation,
// across restarts; never on other scenes; kept due when there is nobody to take it.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/coins/Shop.h"
#include "game/menu/BonusesSystem_Controller.h"
#include "tests/game/screens_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::run;
using hp::test::ScreensWorld;

// The presence of this key marks the gift as given, whatever its value. Renaming it would make the
// gift due again on stores that already hold the old name.
constexpr const char* kGiftKey = "BonusesSystem_Controller - _Gift_50_Coins";
const std::string kGiftPanel = "Canvas_Menu/PanelGift50Coins";

// Needs a wallet, so the test that destroys it must not call this before building a new one.
int coins() { return Shop::This()->Goods(); }

TEST(WelcomeGift, TheFirstMenuGivesFiftyCoinsAndShowsTheNoticeAfterTheBackdrop) {
  ScreensWorld w;
  w.load("Menu");
  EXPECT_EQ(coins(), 50);
  EXPECT_EQ(w.prefs().getInt("Shop : Goods", -1), 50);
  EXPECT_EQ(w.prefs().getInt(kGiftKey, -1), 1);
  EXPECT_TRUE(w.shown("Canvas_Menu/PanelMenu"));
  EXPECT_FALSE(w.shown(kGiftPanel));
  // The coins and the key are already there right after the load; just the notice waits, appearing
  // over the backdrop within 0.75 s. The thanks button then closes both.
  w.wait(0.75);
  EXPECT_TRUE(w.shown(kGiftPanel));
  EXPECT_EQ(w.text("Canvas_Menu/Main/Coins/Count").text, "50");
  w.click(kGiftPanel + "/ButtonThanks");
  EXPECT_FALSE(w.shown(kGiftPanel));
  EXPECT_FALSE(w.shown("Canvas_Menu/PanelMenu"));
}

TEST(WelcomeGift, ExactlyOnceAcrossMenuVisitsAndRestarts) {
  hp::test::TempDir dir;
  {
    ScreensWorld w(dir / "settings.db");
    w.load("Menu");
    EXPECT_EQ(coins(), 50);
    // With the first load this makes three visits to the menu in one run. The enclosing block then
    // ends, so this world is gone before the next opens the same store.
    for (const char* scene : {"Finish", "Menu", "Game", "Menu"}) w.load(scene);
    w.wait(1);
    EXPECT_EQ(coins(), 50);
    EXPECT_FALSE(w.shown(kGiftPanel));
  }
  for (int run = 0; run < 2; ++run) {
    ScreensWorld again(dir / "settings.db");
    again.load("Menu");
    again.wait(1);
    EXPECT_EQ(coins(), 50);
    EXPECT_FALSE(again.shown(kGiftPanel));
  }
}

TEST(WelcomeGift, AKeyWithAnyValueCountsAsGiven) {
  // 0, -7 and a string are values that a check for a positive number would take as not given,
  // which would pay the gift out again.
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    ScreensWorld w;
    if (kind == 0) w.prefs().setInt(kGiftKey, 0);
    if (kind == 1) w.prefs().setInt(kGiftKey, -7);
    if (kind == 2) w.prefs().setString(kGiftKey, "yes");
    w.load("Menu");
    w.wait(1);
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(w.shown(kGiftPanel));
  }
}

TEST(WelcomeGift, OtherScenesNeverGiveIt) {
  ScreensWorld w;
  // Puts the controller into the world by hand, so that it is there to be tested while the other
  // scenes load.
  w.e->createObject("BonusesSystem_Controller").addComponent<BonusesSystem_Controller>();
  run(*w.e, 1);
  for (const char* scene : {"Entry", "Game", "Finish"}) {
    w.load(scene);
    EXPECT_FALSE(w.prefs().hasKey(kGiftKey)) << scene;
    EXPECT_EQ(coins(), 0) << scene;
  }
  w.load("Menu");
  EXPECT_EQ(coins(), 50);
}

TEST(WelcomeGift, WithoutAWalletTheGiftStaysDueForTheNextMenu) {
  ScreensWorld w;
  w.e->destroy(Shop::This()->gameObject());
  auto mark = hp::Log::get().mark();
  w.load("Menu");
  EXPECT_FALSE(w.prefs().hasKey(kGiftKey));
  EXPECT_TRUE(hp::Log::get().contains("no coin wallet", mark));
  // The new wallet gets a frame to start before the next load. Going through "Finish" makes the
  // menu load afresh, and that visit pays the gift still due.
  hp::scenes::buildWallet(*w.e);
  run(*w.e, 1);
  w.load("Finish");
  w.load("Menu");
  EXPECT_EQ(w.prefs().getInt(kGiftKey, -1), 1);
  EXPECT_EQ(coins(), 50);
}

}  // namespace

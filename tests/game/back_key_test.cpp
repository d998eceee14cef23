// Escape goes back on the screens around the game: an overlay first, then the screen itself.
#include <gtest/gtest.h>

#include "tests/game/screens_world.h"

namespace {

using hp::test::ScreensWorld;

// The press and the release each get a frame, so a second call is a new press, not one long hold.
void pressEscape(ScreensWorld& w) {
  w.e->input().pressKey(hp::Key::Escape);
  w.e->frame(1.0f / 60);
  w.e->input().releaseKey(hp::Key::Escape);
  w.e->frame(1.0f / 60);
}

TEST(BackKey, OnTheMenuItClosesTheCoinShopFirstThenAsksToQuit) {
  ScreensWorld w;
  w.giftAlreadyGiven();
  w.load("Menu");
  w.click("Canvas_Menu/Main/Coins/ButtonAddCoins");
  ASSERT_TRUE(w.shown("Shop/PanelCoinShop"));
  pressEscape(w);
  EXPECT_FALSE(w.shown("Shop/PanelCoinShop"));
  // One press closes only the shop; the quit question waits for the second.
  EXPECT_FALSE(w.shown("Canvas_Menu/ExitConfirmation"));
  pressEscape(w);
  // The question gets 0.75 seconds to appear, while the shop must be gone within the two frames of
  // the press.
  w.wait(0.75);
  EXPECT_TRUE(w.shown("Canvas_Menu/ExitConfirmation"));
  EXPECT_FALSE(w.e->quitRequested());
}

TEST(BackKey, OnTheResultsScreenItReturnsToTheMenu) {
  ScreensWorld w;
  w.giftAlreadyGiven();
  w.load("Finish");
  pressEscape(w);
  w.wait(0.1);
  EXPECT_EQ(w.e->scenes().activeScene().name, "Menu");
}

}  // namespace

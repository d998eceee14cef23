// A long run on flaky networks: 500 scene loads and 200 rewarded videos asked for from the wallet,
// with ads watched or closed early and the app leaving and coming back, played as a player would.
// The game is never left frozen with nothing up, and the coins are exactly 20 for each video watched
// to the end while the day's allowance lasted.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "tests/game/ads_world.h"

namespace {

using namespace hp::test;

struct SpeedMode : hp::Component {
  void start() override { time().timeScale = 2; }
};

TEST(AdsSoak, FlakyNetworksNeverStickThePauseAndPayEachCompletedVideoOnce) {
  constexpr int kLoads = 500, kRequests = 200, kAllowance = 100;
  AdsWorld w("flaky", 20261223);
  w.net.lengths = {0.6, 1.2, 0.6};  // short ads: the soak is about what happens, not how long
  w.e->prefs().setInt(Shop::watchAdsAwailableCountKey, kAllowance);
  w.sceneExtras["Game"] = [](hp::Engine& e) { e.createObject("Director").addComponent<SpeedMode>(); };
  w.start();
  Shop& shop = *Shop::This();
  const int coinsBefore = shop.Goods();
  hp::Random player(99);
  constexpr float dt = 0.1f;

  // Frozen only with something up that the player can see or wait out.
  auto frozenWithReason = [&] {
    return w.timeScale() != 0 || w.shown(kPausePanel) || w.shown(kNotLoadedPanel) || w.c().MY_IsShowingAd() ||
           w.showing() >= 0;
  };
  // Plays until the game runs again: watches or closes ads, closes panels, goes on after pauses.
  auto settle = [&]() -> bool {
    for (int frames = 0; frames < 3000; ++frames) {
      if (!frozenWithReason()) return false;
      if (w.showing() >= 0) {
        if (player.value() < 0.02f)
          w.click(kAdClose);
        else
          w.step(1, dt);
      } else if (w.c().MY_IsShowingAd()) {
        w.step(1, dt);
      } else if (w.shown(kNotLoadedPanel)) {
        w.click(kNotLoadedClose);
      } else if (w.shown(kPausePanel)) {
        w.click(kContinue);
      } else {
        return true;
      }
    }
    return false;
  };

  const char* scenes[] = {"WhatsNew", "Menu", "Game", "Finish"};
  int requests = 0;
  for (int load = 0; load < kLoads; ++load) {
    w.load(scenes[load % 4]);
    ASSERT_TRUE(settle()) << "stuck after scene load " << load;
    if (load % 5 < 2 && requests < kRequests) {
      shop.UA_GetForWatchAds();
      ++requests;
      ASSERT_TRUE(settle()) << "stuck after video request " << requests;
    }
    if (load % 40 == 39) {
      hp::ads::mobile::reportAppState(*w.e, hp::ads::mobile::AppState::Background);
      hp::ads::mobile::reportAppState(*w.e, hp::ads::mobile::AppState::Foreground);
      ASSERT_TRUE(settle()) << "stuck after coming back to the foreground";
    }
    for (int i = 0; i < 10; ++i) {
      w.step(1, dt);
      ASSERT_TRUE(frozenWithReason());
    }
    ASSERT_TRUE(settle());
  }
  EXPECT_EQ(requests, kRequests);
  EXPECT_NE(w.timeScale(), 0);
  // This seed's networks complete more videos than the allowance holds: once it is spent the wallet
  // asks for none, so every completed video was paid.
  int completed = w.stage().tally(hp::ads::AdFormat::Rewarded).completed;
  EXPECT_EQ(completed, kAllowance);
  EXPECT_GT(w.stage().tally(hp::ads::AdFormat::Rewarded).closedEarly, 0);
  EXPECT_EQ(shop.Goods() - coinsBefore, 20 * completed);
  EXPECT_EQ(shop.WatchAdsAwailableCount(), 0);
}

}  // namespace

// The ad controller on the simulated networks: the rotation and its fallback, the pause around ads
// (given back as found, never left frozen), the ads-not-loaded panel only for videos the player
// asked for, the interstitial of each scene load, the loading strip, quitting, and coins for videos.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/text.h"
#include "game/ads/PanelLoadingApp.h"
#include "game/shell/GamePause.h"
#include "tests/game/ads_world.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::AdsWorld;
using hp::test::kAdClose;
using hp::test::kContinue;
using hp::test::kNotLoadedClose;
using hp::test::kNotLoadedPanel;
using hp::test::kPausePanel;

// ---- the rotation ----

struct RotationRow {
  int preferred, last;
  std::vector<int> attempts;  // in this order, the first ready one is chosen
};

// The order of attempts by preferred network and last shown network, with the preferred network
// tried last when it showed last (it used to give the ads-not-loaded panel instead).
const RotationRow kRotation[] = {
    {0, -1, {0, 1, 2}}, {0, 0, {1, 2, 0}}, {0, 1, {0, 2, 1}},  {0, 2, {0, 1, 2}}, {1, -1, {1, 0, 2}}, {1, 0, {1, 2, 0}},
    {1, 1, {0, 2, 1}},  {1, 2, {1, 0, 2}}, {2, -1, {2, 0, 1}}, {2, 0, {2, 1, 0}}, {2, 1, {2, 0, 1}},  {2, 2, {0, 1, 2}},
};

TEST(AdsRotation, ChoiceFollowsTheTableForEveryReadiness) {
  for (const RotationRow& row : kRotation)
    for (int mask = 0; mask < 8; ++mask) {
      auto ready = [mask](int n) { return (mask >> n & 1) != 0; };
      int want = -1;
      for (int n : row.attempts)
        if (ready(n)) {
          want = n;
          break;
        }
      EXPECT_EQ(AdsController::ChooseNetwork(row.preferred, row.last, ready), want)
          << "preferred " << row.preferred << ", last " << row.last << ", ready mask " << mask;
    }
}

// Requests one ad and returns the network that shows it, after closing it and going on.
int showOne(AdsWorld& w, bool rewarded) {
  w.waitAllReady();
  if (rewarded)
    w.c().MY_ShowRewardedVideo([] {});
  else
    w.c().MY_ShowInterstitial();
  EXPECT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, 2)) << "no ad came up";
  int network = w.showing();
  w.click(kAdClose);
  EXPECT_TRUE(w.waitFor([&] { return !w.c().MY_IsShowingAd(); }, 2));
  w.click(kContinue);
  return network;
}

TEST(AdsRotation, FreshInstallCyclesThenARestartResumesAtTheStoredNetwork) {
  hp::test::TempDir dir;
  std::vector<int> interstitials, rewarded;
  {
    AdsWorld w("always", 1, hp::Prefs::open(dir / "settings.db").prefs);
    w.start().pastStartUp();
    for (int i = 0; i < 4; ++i) interstitials.push_back(showOne(w, false));
    for (int i = 0; i < 6; ++i) rewarded.push_back(showOne(w, true));
    EXPECT_EQ(w.e->prefs().getInt(AdsController::currentInterstitialKey, -1), 0);
    EXPECT_EQ(w.e->prefs().getInt(AdsController::currentRewardedKey, -1), 2);
    w.e->shutdown();
  }
  EXPECT_EQ(interstitials, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(rewarded, (std::vector<int>{0, 1, 2, 0, 1, 2}));

  AdsWorld again("always", 2, hp::Prefs::open(dir / "settings.db").prefs);
  again.start().pastStartUp();
  std::vector<int> next;
  for (int i = 0; i < 3; ++i) next.push_back(showOne(again, false));
  EXPECT_EQ(next, (std::vector<int>{0, 1, 2})) << "the first request prefers the network stored last";
  EXPECT_EQ(showOne(again, true), 2);
}

// The one ready network also showed last: it shows again rather than nothing.
TEST(AdsRotation, TheOnlyReadyNetworkShowsEveryTime) {
  for (int only = 0; only < 3; ++only) {
    AdsWorld w("never");
    w.setAll("always");
    for (int n = 0; n < 3; ++n)
      if (n != only) w.setNetwork(n, "never");
    w.start().pastStartUp();
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(w.waitFor([&] { return w.ready(only, false); }, 10));
      w.c().MY_ShowInterstitial();
      ASSERT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, 2)) << "network " << only << ", request " << i;
      EXPECT_EQ(w.showing(), only);
      w.click(kAdClose);
      w.waitFor([&] { return !w.c().MY_IsShowingAd(); }, 2);
      w.click(kContinue);
    }
  }
}

// A stored rotation that is no network number (an edited store) starts at network 0.
TEST(AdsRotation, StoredValueOutOfRangeStartsAtNetworkZero) {
  AdsWorld w("always");
  w.e->prefs().setInt(AdsController::currentInterstitialKey, -7);
  w.e->prefs().setInt(AdsController::currentRewardedKey, 2147483647);
  auto mark = hp::Log::get().mark();
  w.start().pastStartUp();
  EXPECT_EQ(hp::Log::get().count("which is no network; the rotation starts at network 0", mark), 2u);
  EXPECT_EQ(showOne(w, false), 0);
  EXPECT_EQ(showOne(w, true), 0);
}

// ---- the pause ----

// A scene whose own start sets the time scale, as the game director does with the speed mode.
struct SpeedMode : hp::Component {
  void start() override { time().timeScale = 2; }
};

TEST(AdsPause, SceneLoadAdPausesAfterTheSceneStartedAndGivesItsSpeedBack) {
  AdsWorld w("always");
  w.sceneExtras["Game"] = [](hp::Engine& e) { e.createObject("Director").addComponent<SpeedMode>(); };
  w.start().pastStartUp();
  w.waitAllReady();
  w.load("Game");
  ASSERT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, 1));
  EXPECT_EQ(w.timeScale(), 0) << "the game must not run under the ad";
  w.wait(1);
  EXPECT_EQ(w.timeScale(), 0);
  w.click(kAdClose);
  w.waitFor([&] { return !w.c().MY_IsShowingAd(); }, 2);
  EXPECT_TRUE(w.shown(kPausePanel)) << "after the ad the game waits for the player";
  EXPECT_EQ(w.timeScale(), 0);
  w.click(kContinue);
  EXPECT_EQ(w.timeScale(), 2) << "the speed mode comes back";
}

// A video watched from a window that holds its own pause (the HUD's shop window): whichever of the
// two is closed first, the game stays frozen until the other one is closed too, then runs at its
// speed mode.
TEST(AdsPause, AnAdInsideAnotherPauseWakesTheGameOnlyWhenBothAreClosed) {
  const char* kWindow = "ShopWindow";
  for (bool windowFirst : {true, false}) {
    SCOPED_TRACE(windowFirst ? "the window closed first" : "the ad's pause closed first");
    AdsWorld w("always");
    w.start().pastStartUp();
    w.waitAllReady();
    w.e->time().timeScale = 2;
    auto& pause = w.e->system<GamePause>();
    pause.hold(kWindow);
    w.c().MY_ShowRewardedVideo([] {});
    ASSERT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, 2));
    w.click(kAdClose);
    ASSERT_TRUE(w.waitFor([&] { return !w.c().MY_IsShowingAd(); }, 2));
    EXPECT_EQ(w.timeScale(), 0);
    if (windowFirst)
      pause.release(kWindow);
    else
      w.click(kContinue);
    w.step();
    EXPECT_EQ(w.timeScale(), 0) << "the other pause is still open";
    if (windowFirst)
      w.click(kContinue);
    else
      pause.release(kWindow);
    EXPECT_EQ(w.timeScale(), 2);
  }
}

// Every scene load asks for an interstitial; with none ready nothing shows and nothing pauses.
TEST(AdsPause, UnaskedInterstitialsWithNothingReadyAreSkipped) {
  AdsWorld w("never");
  w.start();
  for (const char* scene : {"WhatsNew", "Menu", "Game", "Finish", "Menu"}) {
    w.load(scene);
    w.step(2);
    EXPECT_EQ(w.timeScale(), 1) << scene;
    EXPECT_FALSE(w.shown(kPausePanel)) << scene;
    EXPECT_FALSE(w.shown(kNotLoadedPanel)) << scene;
  }
  w.c().MY_ShowInterstitial();
  w.step();
  EXPECT_EQ(w.timeScale(), 1);
  EXPECT_FALSE(w.shown(kNotLoadedPanel));
}

TEST(AdsPause, AskedForVideoWithNothingReadyShowsThePanelUntilClosed) {
  AdsWorld w("never");
  w.start();
  bool rewarded = false;
  w.c().MY_ShowRewardedVideo([&] { rewarded = true; });
  w.step();
  EXPECT_TRUE(w.shown(kNotLoadedPanel));
  EXPECT_TRUE(w.shown(kPausePanel));
  EXPECT_EQ(w.timeScale(), 0);
  EXPECT_EQ(w.e->prefs().getInt(AdsController::currentRewardedKey, -1), -1) << "the rotation does not advance";
  w.wait(2);  // the loading strip is up, and leaves an open pause alone
  EXPECT_EQ(w.timeScale(), 0);
  w.click(kNotLoadedClose);
  EXPECT_FALSE(w.shown(kNotLoadedPanel));
  EXPECT_FALSE(w.shown(kPausePanel));
  EXPECT_EQ(w.timeScale(), 1);
  EXPECT_FALSE(rewarded);
}

TEST(AdsPause, LoadingStripKeepsTimeScaleOneButNotOverAPause) {
  AdsWorld w("never");
  w.start();
  auto* strip = w.e->find(hp::test::kLoadingPanel)->getComponent<PanelLoadingApp>();
  w.e->time().timeScale = 2;
  w.step();
  EXPECT_EQ(w.timeScale(), 1);
  w.e->time().timeScale = 0;  // somebody's pause
  w.step(10);
  EXPECT_EQ(w.timeScale(), 0);
  EXPECT_FALSE(strip->isLoaded) << "its progress is in game time";
  w.e->time().timeScale = 1;
  ASSERT_TRUE(w.waitFor([&] { return strip->isLoaded; }, 7));
  EXPECT_EQ(strip->textPercent->text, std::to_string(int(strip->percent)) + " %");
  EXPECT_GT(strip->percent, 99);
  w.wait(0.3);
  EXPECT_FALSE(w.shown(hp::test::kLoadingPanel));
}

TEST(AdsPause, AGameStartedUnderTheLoadingStripKeepsItsSpeedMode) {
  AdsWorld w("never");
  w.start();
  ASSERT_TRUE(w.e->scenes().loadScene("Game"));
  w.step();
  w.e->time().timeScale = 2;  // the game's speed mode 2
  w.step(30);
  EXPECT_TRUE(w.shown(hp::test::kLoadingPanel)) << "the strip is still up";
  EXPECT_EQ(w.timeScale(), 2);
}

struct FailCase {
  const char* name;
  int network;
  bool rewarded;
  bool silent;  // the network says nothing: only the timeout gives the game back
};

class AdsShowFailure : public ::testing::TestWithParam<FailCase> {};

// A shown ad that fails gives the game back at once, or after the open timeout when the network
// never answers; no reward is paid.
TEST_P(AdsShowFailure, GivesTheGameBack) {
  const FailCase& fc = GetParam();
  AdsWorld w("never");
  w.setAll("always");
  for (int n = 0; n < 3; ++n)
    if (n != fc.network) w.setNetwork(n, "never");
  w.start().pastStartUp();
  ASSERT_TRUE(w.waitFor([&] { return w.ready(fc.network, fc.rewarded); }, 10));
  w.net.overrides[hp::test::kNetworkNames[fc.network]].showFailRate = 1;
  w.e->system<hp::ads::AdNetworks>().configure(w.net);
  bool paid = false;
  auto mark = hp::Log::get().mark();
  if (fc.rewarded)
    w.c().MY_ShowRewardedVideo([&] { paid = true; });
  else
    w.c().MY_ShowInterstitial();
  EXPECT_EQ(w.timeScale(), 0);
  double limit = fc.silent ? w.c().openTimeoutSeconds + 0.5 : 0.5;
  EXPECT_TRUE(w.waitFor([&] { return w.timeScale() == 1; }, limit));
  EXPECT_FALSE(w.shown(kPausePanel));
  EXPECT_FALSE(w.c().MY_IsShowingAd());
  EXPECT_FALSE(paid);
  EXPECT_EQ(hp::Log::get().contains("did not open in time", mark), fc.silent);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsShowFailure,
                         ::testing::Values(FailCase{"KestraRewarded", 0, true, false},
                                           FailCase{"KestraInterstitialSaysNothing", 0, false, true},
                                           FailCase{"MurrelRewarded", 1, true, false},
                                           FailCase{"MurrelInterstitial", 1, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// Network 0's interstitial fails to show without a word, so the controller waits out its open
// timeout. A video the player asks for in that window (after pressing continue) is not dropped: it
// comes once the controller is free, and its reward and after-action run.
TEST(AdsShowFailure, AVideoAskedForWhileTheControllerWaitsComesAfterwards) {
  enum Ask { CoinShop, MenuQuit };
  for (Ask ask : {CoinShop, MenuQuit}) {
    SCOPED_TRACE(ask == CoinShop ? "the coin shop's video" : "the menu's quit");
    AdsWorld w("always");
    w.e->prefs().setInt(Shop::watchAdsAwailableCountKey, 3);
    w.start().pastStartUp();
    w.waitAllReady();
    auto& down = w.net.overrides[hp::test::kNetworkNames[0]];
    down = w.net.profile;
    down.showFailRate = 1;
    w.e->system<hp::ads::AdNetworks>().configure(w.net);
    w.c().MY_ShowInterstitial();
    w.step(2);
    ASSERT_TRUE(w.c().MY_IsShowingAd()) << "the controller waits for network 0's answer";
    w.click(kContinue);
    Shop& shop = *Shop::This();
    int coins = shop.Goods();
    if (ask == CoinShop)
      shop.UA_GetForWatchAds();
    else
      w.c().MY_ShowRewardedVideo([&] { w.e->requestQuit(); }, [&] { w.e->requestQuit(); });
    down.showFailRate = 0;  // the network is back by the time the video is asked of it
    w.e->system<hp::ads::AdNetworks>().configure(w.net);
    ASSERT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, w.c().openTimeoutSeconds + 1)) << "the request was dropped";
    EXPECT_EQ(w.stage().showing()->format, hp::ads::AdFormat::Rewarded);
    w.wait(w.net.lengths.rewarded + 0.5);
    if (ask == CoinShop) {
      EXPECT_EQ(shop.Goods() - coins, 20);
      EXPECT_EQ(shop.WatchAdsAwailableCount(), 2);
    } else {
      EXPECT_TRUE(w.e->quitRequested());
    }
  }
}

// ---- rewarded coins ----

struct CoinCase {
  const char* name;
  int network;
  bool watchToTheEnd;
  double duplicateRate;
  int coins;
  double afterCloseRate = 0;  // share of rewards the network reports after the close
};

class AdsRewardedCoins : public ::testing::TestWithParam<CoinCase> {};

// The wallet's watch button: 20 coins once per video watched to the end, none for one closed early,
// once even when the network reports the reward twice.
TEST_P(AdsRewardedCoins, PaidOncePerCompletedVideo) {
  const CoinCase& cc = GetParam();
  AdsWorld w("never");
  w.e->prefs().setInt(Shop::watchAdsAwailableCountKey, 3);
  w.setAll("always");
  w.net.profile.duplicateRewardRate = cc.duplicateRate;
  w.net.profile.rewardAfterCloseRate = cc.afterCloseRate;
  for (int n = 0; n < 3; ++n)
    if (n != cc.network) w.setNetwork(n, "never");
  w.start().pastStartUp();
  ASSERT_TRUE(w.waitFor([&] { return w.ready(cc.network, true); }, 10));
  Shop& shop = *Shop::This();
  int before = shop.Goods();
  shop.UA_GetForWatchAds();
  ASSERT_TRUE(w.waitFor([&] { return w.showing() == cc.network; }, 2));
  if (cc.watchToTheEnd)
    w.wait(w.net.lengths.rewarded + 0.5);
  else
    w.click(kAdClose);
  ASSERT_TRUE(w.waitFor([&] { return !w.c().MY_IsShowingAd(); }, 2));
  w.wait(0.5);
  EXPECT_EQ(shop.Goods() - before, cc.coins);
  EXPECT_EQ(shop.WatchAdsAwailableCount(), cc.coins ? 2 : 3);
  EXPECT_TRUE(w.shown(kPausePanel));
  EXPECT_EQ(w.timeScale(), 0) << "paused until the player goes on";
  w.click(kContinue);
  EXPECT_EQ(w.timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsRewardedCoins,
                         ::testing::Values(CoinCase{"Kestra", 0, true, 0, 20}, CoinCase{"KestraTwice", 0, true, 1, 20},
                                           CoinCase{"KestraClosedEarly", 0, false, 0, 0},
                                           CoinCase{"Murrel", 1, true, 0, 20}, CoinCase{"MurrelTwice", 1, true, 1, 20},
                                           CoinCase{"MurrelClosedEarly", 1, false, 0, 0},
                                           CoinCase{"KestraRewardAfterClose", 0, true, 0, 20, 1},
                                           CoinCase{"MurrelRewardAfterClose", 1, true, 0, 20, 1},
                                           CoinCase{"Plexa", 2, true, 0, 20},
                                           CoinCase{"PlexaClosedEarly", 2, false, 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- quitting ----

struct QuitCase {
  const char* name;
  const char* profile;
  enum { Watch, CloseEarly, FailToShow, None } how;
};

class AdsQuitThroughVideo : public ::testing::TestWithParam<QuitCase> {};

// The menu's quit asks for a video with the quit as both its reward and its after-action: the game
// quits whatever became of the video, after it when one shows.
TEST_P(AdsQuitThroughVideo, QuitsEveryWay) {
  const QuitCase& qc = GetParam();
  AdsWorld w(qc.profile);
  w.start().pastStartUp();
  if (qc.how != QuitCase::None) w.waitAllReady();
  if (qc.how == QuitCase::FailToShow) {
    w.net.profile.showFailRate = 1;
    w.e->system<hp::ads::AdNetworks>().configure(w.net);
  }
  auto quit = [&] { w.e->requestQuit(); };
  w.c().MY_ShowRewardedVideo(quit, quit);
  w.step();
  if (qc.how == QuitCase::Watch || qc.how == QuitCase::CloseEarly) {
    ASSERT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, 2));
    EXPECT_FALSE(w.e->quitRequested()) << "not before the video";
    if (qc.how == QuitCase::CloseEarly) w.click(kAdClose);
  }
  EXPECT_TRUE(w.waitFor([&] { return w.e->quitRequested(); }, w.net.lengths.rewarded + w.c().openTimeoutSeconds + 1));
  EXPECT_FALSE(w.shown(kNotLoadedPanel));
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsQuitThroughVideo,
                         ::testing::Values(QuitCase{"NoVideo", "never", QuitCase::None},
                                           QuitCase{"Watched", "always", QuitCase::Watch},
                                           QuitCase{"ClosedEarly", "always", QuitCase::CloseEarly},
                                           QuitCase{"FailsToShow", "always", QuitCase::FailToShow}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AdsQuit, QuitsAfterNetworkZerosInterstitialOrAtOnce) {
  {
    AdsWorld none("never");
    none.start();
    none.c().MY_Quit();
    EXPECT_TRUE(none.e->quitRequested());
  }
  AdsWorld w("always");
  w.start().pastStartUp();
  w.waitAllReady();
  w.c().MY_Quit();
  ASSERT_TRUE(w.waitFor([&] { return w.showing() == 0; }, 2));
  EXPECT_EQ(w.timeScale(), 1) << "no pause here";
  EXPECT_FALSE(w.e->quitRequested());
  w.click(kAdClose);
  EXPECT_TRUE(w.waitFor([&] { return w.e->quitRequested(); }, 1));
}

// Network 0's after-close action runs when that interstitial closes, and never again when a later
// interstitial fails to load.
TEST(AdsQuit, AfterCloseActionRunsOnceOnly) {
  AdsWorld w("always");
  w.start().pastStartUp();
  w.waitAllReady();
  int runs = 0;
  w.c().adsKestra->MY_ShowInterstitial([&] { ++runs; });
  ASSERT_TRUE(w.waitFor([&] { return w.showing() == 0; }, 2));
  w.setNetwork(0, "flaky");  // from now on network 0 gets no ads
  w.net.overrides[hp::test::kNetworkNames[0]].fillRate = 0;
  w.e->system<hp::ads::AdNetworks>().configure(w.net);
  w.click(kAdClose);
  w.step(2);
  EXPECT_EQ(runs, 1);
  w.wait(30);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(w.c().adsKestra->MY_IsInterstitialReady()) << "the network was down all along";
}

}  // namespace

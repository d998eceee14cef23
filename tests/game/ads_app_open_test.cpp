// App-open ads: after the start-up loading strip, on each return to the foreground, never over
// another full-screen ad or twice at once, with the game paused under them; the Part's log lines.
#include <gtest/gtest.h>

#include <vector>

#include "game/ads/PanelLoadingApp.h"
#include "tests/game/ads_world.h"

namespace {

using hp::ads::AdFormat;
using hp::ads::mobile::AppState;
using hp::test::AdsWorld;

bool appOpenUp(AdsWorld& w) { return w.stage().showing() && w.stage().showing()->format == AdFormat::AppOpen; }

void toForeground(AdsWorld& w) {
  hp::ads::mobile::reportAppState(*w.e, AppState::Background);
  hp::ads::mobile::reportAppState(*w.e, AppState::Foreground);
  w.step();
}

// The app-open lines of the log from `mark` on, in order.
std::vector<std::string> appOpenLines(std::uint64_t mark) {
  std::vector<std::string> out;
  for (auto& l : hp::Log::get().since(mark))
    for (const char* start : {"Displayed app open ad", "Recorded ad impression", "Received paid event",
                              "Closed app open ad", "Failed to", "App State changed to"})
      if (l.text.rfind(start, 0) == 0) out.push_back(l.text);
  return out;
}

TEST(AdsAppOpen, ShownWhenTheLoadingStripEndsWithTheGamePausedUnderIt) {
  AdsWorld w("always");
  auto mark = hp::Log::get().mark();
  w.start();
  EXPECT_FALSE(appOpenUp(w)) << "nothing has loaded when the controller starts";
  auto* strip = w.e->find(hp::test::kLoadingPanel)->getComponent<PanelLoadingApp>();
  ASSERT_TRUE(w.waitFor([&] { return appOpenUp(w); }, 7));
  EXPECT_TRUE(strip->isLoaded);
  EXPECT_EQ(w.timeScale(), 0);
  w.wait(1);
  EXPECT_EQ(w.timeScale(), 0) << "the loading strip leaves the pause alone";
  ASSERT_TRUE(w.waitFor([&] { return !appOpenUp(w); }, w.net.lengths.appOpen + 1));
  w.step();
  EXPECT_EQ(w.timeScale(), 1);
  EXPECT_EQ(appOpenLines(mark),
            (std::vector<std::string>{"Displayed app open ad", "Recorded ad impression",
                                      "Received paid event. (currency: USD, value: 1200", "Closed app open ad"}));
  EXPECT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, 3)) << "the next one loads";
}

// The strip ends before the first load: nothing then; the next return to the foreground shows it.
TEST(AdsAppOpen, LoadedAfterTheStripShowsOnTheNextForeground) {
  AdsWorld w("slow");
  w.start();
  auto* strip = w.e->find(hp::test::kLoadingPanel)->getComponent<PanelLoadingApp>();
  ASSERT_TRUE(w.waitFor([&] { return strip->isLoaded; }, 7));
  w.step();
  EXPECT_FALSE(appOpenUp(w));
  ASSERT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, w.net.profile.latencyMax + 1));
  EXPECT_FALSE(appOpenUp(w));
  toForeground(w);
  w.step();
  EXPECT_TRUE(appOpenUp(w));
}

TEST(AdsAppOpen, ForegroundAndBackground) {
  AdsWorld w("always");
  w.start().pastStartUp();
  ASSERT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, 3));
  auto mark = hp::Log::get().mark();
  hp::ads::mobile::reportAppState(*w.e, AppState::Background);
  w.step(2);
  EXPECT_FALSE(appOpenUp(w));
  EXPECT_EQ(appOpenLines(mark), (std::vector<std::string>{"App State changed to : Background"}));
  hp::ads::mobile::reportAppState(*w.e, AppState::Foreground);
  hp::ads::mobile::reportAppState(*w.e, AppState::Foreground);  // a second request before it is up
  w.step(2);
  EXPECT_TRUE(appOpenUp(w));
  ASSERT_TRUE(w.waitFor([&] { return !appOpenUp(w); }, w.net.lengths.appOpen + 1));
  w.step();
  EXPECT_EQ(hp::Log::get().count("Displayed app open ad", mark), 1u);
  EXPECT_EQ(hp::Log::get().count("Closed app open ad", mark), 1u) << "one set of handlers, one show";

  // No ad loaded (the next is on its way): only the state line.
  mark = hp::Log::get().mark();
  toForeground(w);
  EXPECT_FALSE(appOpenUp(w));
  EXPECT_EQ(appOpenLines(mark),
            (std::vector<std::string>{"App State changed to : Background", "App State changed to : Foreground"}));
}

// Over an interstitial the app-open ad waits; the next return to the foreground shows it.
TEST(AdsAppOpen, WaitsWhileAnotherAdIsUp) {
  AdsWorld w("always");
  w.start().pastStartUp();
  w.waitAllReady();
  ASSERT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, 3));
  w.c().MY_ShowInterstitial();
  toForeground(w);
  ASSERT_TRUE(w.waitFor([&] { return w.showing() >= 0; }, 1));
  EXPECT_EQ(w.stage().showing()->format, AdFormat::Interstitial);
  toForeground(w);
  w.step();
  EXPECT_EQ(w.stage().showing()->format, AdFormat::Interstitial);
  w.click(hp::test::kAdClose);
  w.step(2);
  toForeground(w);
  w.step();
  EXPECT_TRUE(appOpenUp(w));
  EXPECT_EQ(w.timeScale(), 0);
}

// An app-open ad whose network never takes it down: after the controller's show timeout the game
// goes on without it, and the next app-open ad loads.
TEST(AdsAppOpen, AnAdThatNeverClosesGivesTheGameBackAfterTheShowTimeout) {
  AdsWorld w("always");
  w.net.lengths.appOpen = 1e6;
  auto mark = hp::Log::get().mark();
  w.start();
  ASSERT_TRUE(w.waitFor([&] { return appOpenUp(w); }, 7));
  EXPECT_EQ(w.timeScale(), 0);
  double timeout = w.c().showTimeoutSeconds;
  w.wait(timeout - 1);
  EXPECT_EQ(w.timeScale(), 0) << "still within its time";
  ASSERT_TRUE(w.waitFor([&] { return w.timeScale() == 1; }, 2)) << "the game stayed frozen under the ad";
  EXPECT_FALSE(w.c().launchAds->isShowingAd);
  EXPECT_FALSE(w.c().MY_IsShowingAd());
  EXPECT_EQ(hp::Log::get().count("AppOpenAdManager: the app-open ad did not close in time; the game goes on", mark),
            1u);
  EXPECT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, 3)) << "the next one loads";
}

// A failed load is logged and ends app-open ads for the run; a failed presentation loads anew.
TEST(AdsAppOpen, FailuresToLoadAndToPresent) {
  {
    AdsWorld w("always");
    w.setNetwork(0, "flaky");
    w.net.overrides[hp::ads::mobile::kNetworkName].fillRate = 0;
    w.net.overrides[hp::ads::mobile::kNetworkName].syncFailRate = 0;
    auto mark = hp::Log::get().mark();
    w.start();
    w.wait(10);
    EXPECT_EQ(hp::Log::get().count("Failed to load the ad. (reason: No fill)", mark), 1u);
    w.setAll("always");
    toForeground(w);
    w.wait(5);
    EXPECT_EQ(w.c().launchAds->ad, nullptr) << "no new load is started";
  }
  AdsWorld w("always");
  w.start();
  ASSERT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, 3));
  w.net.profile.showFailRate = 1;
  w.e->system<hp::ads::AdNetworks>().configure(w.net);
  auto mark = hp::Log::get().mark();
  w.c().launchAds->ShowAdIfAvailable();
  w.step(2);
  EXPECT_TRUE(hp::Log::get().contains("Failed to present the ad (reason: The ad could not be shown)", mark));
  EXPECT_FALSE(w.c().launchAds->isShowingAd);
  EXPECT_EQ(w.timeScale(), 1);
  EXPECT_TRUE(w.waitFor([&] { return w.c().launchAds->ad != nullptr; }, 3)) << "a new one loads";
}

}  // namespace

// The simulated ad networks on their own: answers on later frames after the profile's latency, a
// network that is down failing inside the call, seeded flaky fills, one full-screen ad at a time,
// rewards only for ads watched to the end, and the mediation SDK's key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/ads_world.h"

namespace {

using namespace hp::ads;
using hp::test::AdsWorld;

// A bare engine whose only system is the ad networks, configured from data/ads.toml.
struct Networks {
  AdsWorld w;
  explicit Networks(const std::string& profile, std::uint64_t seed = 1) : w(profile, seed) {
    w.e->system<AdNetworks>().configure(w.net);
  }
  AdNetworks& hub() { return w.e->system<AdNetworks>(); }
  void frame(float dt = 1.0f / 60) { w.step(1, dt); }
};

struct LoadTiming {
  const char* profile;
  bool fills;
};

class NetworkLoads : public ::testing::TestWithParam<LoadTiming> {};

// Each network: nothing is answered inside the call or before the latency; the answer comes by the
// latency's end on a later frame.
TEST_P(NetworkLoads, AnswerOnALaterFrameWithinTheLatency) {
  Networks n(GetParam().profile);
  const FillProfile& p = n.w.net.profile;
  int answers = 0, fills = 0;
  auto interstitial = std::make_shared<mobile::InterstitialAd>("unit");
  interstitial->onAdLoaded.subscribe([&] { ++answers, ++fills; });
  interstitial->onAdFailedToLoad.subscribe([&](const mobile::AdError&) { ++answers; });
  auto& sdk = mediation::Sdk::get();
  sdk.setSdkKey(n.w.data.murrel.sdkKey);
  bool initialised = false;
  sdk.onSdkInitializedEvent.subscribe([&](const mediation::SdkConfiguration&) { initialised = true; });
  sdk.initializeSdk();

  interstitial->loadAd(mobile::AdRequest::Builder().build());
  EXPECT_EQ(answers, 0) << "answered inside the call";
  n.frame(float(p.latencyMin) * 0.9f);
  EXPECT_EQ(answers, 0) << "answered before the latency";
  EXPECT_FALSE(initialised);
  n.w.wait(p.latencyMax + 0.1);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(fills, GetParam().fills ? 1 : 0);
  EXPECT_EQ(interstitial->isLoaded(), GetParam().fills);
  EXPECT_TRUE(initialised);
}

INSTANTIATE_TEST_SUITE_P(Profiles, NetworkLoads,
                         ::testing::Values(LoadTiming{"always", true}, LoadTiming{"slow", true}),
                         [](const auto& i) { return std::string(i.param.profile); });

// Offline: every network says so inside the call, so a handler attached after the load call would
// never hear it.
TEST(AdNetworks, ANetworkThatIsDownFailsInsideTheCall) {
  Networks n("never");
  int mobileFailures = 0;
  auto rewarded = std::make_shared<mobile::RewardedAd>("unit");
  rewarded->onAdFailedToLoad.subscribe([&](const mobile::AdError& e) {
    ++mobileFailures;
    EXPECT_EQ(e.message, "Network error: no connection");
  });
  rewarded->loadAd(mobile::AdRequest::Builder().build());
  EXPECT_EQ(mobileFailures, 1);

  struct Init : engine_ads::InitializationListener {
    int failed = 0;
    void onInitializationComplete() override {}
    void onInitializationFailed(engine_ads::InitializationError e, const std::string&) override {
      EXPECT_EQ(e, engine_ads::InitializationError::InternalError);
      ++failed;
    }
  } init;
  engine_ads::Advertisement::initialize("5127843", false, &init);
  EXPECT_EQ(init.failed, 1);
  engine_ads::Advertisement::forget(&init);

  auto& sdk = mediation::Sdk::get();
  sdk.setSdkKey(n.w.data.murrel.sdkKey);
  sdk.initializeSdk();
  n.w.wait(30);
  EXPECT_FALSE(sdk.isInitialized()) << "offline, the mediation SDK never gets ready";
}

// The same seed gives the same fills; the share of fills follows the profile.
TEST(AdNetworks, FlakyFillsFollowTheSeed) {
  auto outcomes = [](std::uint64_t seed) {
    Networks n("flaky", seed);
    std::vector<int> out;
    for (int i = 0; i < 200; ++i) {
      auto ad = std::make_shared<mobile::InterstitialAd>("unit");
      int result = -1;
      ad->onAdLoaded.subscribe([&] { result = 1; });
      ad->onAdFailedToLoad.subscribe([&](const mobile::AdError&) { result = 0; });
      ad->loadAd(mobile::AdRequest::Builder().build());
      n.w.waitFor([&] { return result >= 0; }, 10);
      out.push_back(result);
    }
    return out;
  };
  auto a = outcomes(7), b = outcomes(7), c = outcomes(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  int fills = 0;
  for (int r : a) fills += r;
  EXPECT_GT(fills, 90);  // 60 % of 200, give or take
  EXPECT_LT(fills, 150);
}

struct RewardCase {
  const char* name;
  bool closeEarly;
  double duplicateRate;
  int rewards;
};

class RewardedShows : public ::testing::TestWithParam<RewardCase> {};

// Only an ad that ran its whole length earns, before it closes; a network may report it twice.
TEST_P(RewardedShows, EarnOnlyWhenWatchedToTheEnd) {
  const RewardCase& rc = GetParam();
  Networks n("always");
  n.w.net.profile.duplicateRewardRate = rc.duplicateRate;
  n.hub().configure(n.w.net);
  auto ad = std::make_shared<mobile::RewardedAd>("unit");
  std::vector<std::string> events;
  ad->onAdOpening.subscribe([&] { events.push_back("opening"); });
  ad->onUserEarnedReward.subscribe([&](const mobile::Reward&) { events.push_back("reward"); });
  ad->onAdClosed.subscribe([&] { events.push_back("closed"); });
  ad->loadAd(mobile::AdRequest::Builder().build());
  ASSERT_TRUE(n.w.waitFor([&] { return ad->isLoaded(); }, 5));
  ad->show();
  ASSERT_TRUE(n.w.waitFor([&] { return n.hub().stage().showing().has_value(); }, 1));
  EXPECT_EQ(n.hub().stage().showing()->format, AdFormat::Rewarded);
  if (rc.closeEarly) {
    n.w.wait(1);
    n.hub().stage().close();
  }
  ASSERT_TRUE(n.w.waitFor([&] { return !events.empty() && events.back() == "closed"; }, 20));
  std::vector<std::string> want{"opening"};
  for (int i = 0; i < rc.rewards; ++i) want.push_back("reward");
  want.push_back("closed");
  EXPECT_EQ(events, want);
  EXPECT_FALSE(ad->isLoaded()) << "an ad object is shown once";
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedShows,
                         ::testing::Values(RewardCase{"WatchedToTheEnd", false, 0, 1},
                                           RewardCase{"ClosedEarly", true, 0, 0},
                                           RewardCase{"ReportedTwice", false, 1, 2},
                                           RewardCase{"ClosedEarlyReportedTwice", true, 1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// A second full-screen ad while one is up fails to show; a dropped ad object hears nothing more.
TEST(AdNetworks, OneFullScreenAdAtATimeAndDroppedAdsHearNothing) {
  Networks n("always");
  auto first = std::make_shared<mobile::RewardedAd>("unit");
  auto second = std::make_shared<mobile::RewardedAd>("unit");
  auto dropped = std::make_shared<mobile::InterstitialAd>("unit");
  std::string secondFailure;
  int droppedEvents = 0;
  second->onAdFailedToShow.subscribe([&](const mobile::AdError& e) { secondFailure = e.message; });
  dropped->onAdLoaded.subscribe([&] { ++droppedEvents; });
  for (auto* ad : {first.get(), second.get()}) ad->loadAd(mobile::AdRequest::Builder().build());
  dropped->loadAd(mobile::AdRequest::Builder().build());
  dropped.reset();
  ASSERT_TRUE(n.w.waitFor([&] { return first->isLoaded() && second->isLoaded(); }, 5));
  first->show();
  n.frame();
  second->show();
  n.frame();
  EXPECT_EQ(secondFailure, "Another full-screen ad is showing");
  EXPECT_TRUE(second->isLoaded()) << "a show that failed leaves the ad loaded";
  EXPECT_EQ(droppedEvents, 0);
}

// A banner is on screen while loaded and not hidden, and leaves it when destroyed.
TEST(AdNetworks, BannersShowOnceLoadedAndGoWhenDestroyed) {
  Networks n("always");
  auto banner = std::make_shared<mobile::BannerView>("unit", mobile::AdSize::banner(), mobile::AdPosition::Bottom);
  banner->loadAd(mobile::AdRequest::Builder().build());
  EXPECT_FALSE(banner->visible());
  ASSERT_TRUE(n.w.waitFor([&] { return banner->visible(); }, 5));
  ASSERT_EQ(n.hub().stage().banners().size(), 1u);
  EXPECT_EQ(n.hub().stage().banners()[0].spot, ScreenSpot::Bottom);
  banner->hide();
  EXPECT_FALSE(banner->visible());
  banner->show();
  EXPECT_TRUE(banner->visible());
  banner->destroy();
  EXPECT_TRUE(n.hub().stage().banners().empty());
}

// The mediation SDK needs its 86-character key; a bad one is refused without being written out.
TEST(AdNetworks, MediationKeyIsCheckedAndNeverLogged) {
  Networks n("always");
  const std::string good = n.w.data.murrel.sdkKey;
  EXPECT_TRUE(mediation::isValidSdkKey(good));
  for (std::string bad : {good.substr(1), good + "x", std::string(good).replace(5, 1, "!"), std::string()})
    EXPECT_FALSE(mediation::isValidSdkKey(bad)) << bad;
  auto mark = hp::Log::get().mark();
  auto& sdk = mediation::Sdk::get();
  std::string bad = good.substr(0, 85) + "*";
  sdk.setSdkKey(bad);
  sdk.initializeSdk();
  n.w.wait(5);
  EXPECT_FALSE(sdk.isInitialized());
  EXPECT_EQ(hp::Log::get().count("mediation: the SDK key is not valid", mark), 1u);
  EXPECT_FALSE(hp::Log::get().contains(bad.substr(0, 20), mark));

  sdk.setSdkKey(good);
  int initialised = 0;
  sdk.onSdkInitializedEvent.subscribe([&](const mediation::SdkConfiguration&) { ++initialised; });
  sdk.initializeSdk();
  ASSERT_TRUE(n.w.waitFor([&] { return sdk.isInitialized(); }, 5));
  sdk.initializeSdk();
  EXPECT_EQ(initialised, 2) << "asked again once ready, it answers inside the call";
  EXPECT_FALSE(hp::Log::get().contains(good.substr(0, 20), mark));
}

// The engine's ads service wants a game id of digits and a known placement; a forgotten listener
// hears nothing.
TEST(AdNetworks, EngineAdsCheckGameIdAndPlacementAndForgetListeners) {
  Networks n("always");
  struct Listener : engine_ads::InitializationListener, engine_ads::LoadListener {
    std::vector<std::string> heard;
    void onInitializationComplete() override { heard.push_back("init"); }
    void onInitializationFailed(engine_ads::InitializationError e, const std::string&) override {
      heard.push_back(std::string("init failed ") + engine_ads::errorName(e));
    }
    void onAdsAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
    void onAdsFailedToLoad(const std::string& p, engine_ads::LoadError e, const std::string&) override {
      heard.push_back("failed " + p + " " + engine_ads::errorName(e));
    }
  } l, gone;
  using engine_ads::Advertisement;
  Advertisement::initialize("51x", false, &l);
  n.w.wait(0.1);
  Advertisement::initialize("5127843", false, &l);
  ASSERT_TRUE(n.w.waitFor([&] { return Advertisement::isInitialized(); }, 5));
  n.frame();
  Advertisement::load("Rewarded_Android", &l);
  Advertisement::load("Bonus_Android", &l);
  Advertisement::load("Interstitial_Android", &gone);
  Advertisement::forget(&gone);
  n.w.wait(2);
  EXPECT_EQ(l.heard, (std::vector<std::string>{"init failed INVALID_ARGUMENT", "init",
                                               "failed Bonus_Android INVALID_ARGUMENT", "loaded Rewarded_Android"}));
  EXPECT_TRUE(gone.heard.empty());
}

}  // namespace

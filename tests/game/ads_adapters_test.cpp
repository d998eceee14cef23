// The three network adapters on the simulated networks: network 0's banner by scene and the
// mediation banner standing in for it, retries that wait on later frames when a network is down,
// network 1's back-off and banner positions, network 2's readiness flags and completion states.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "tests/game/ads_world.h"

namespace {

using namespace hp::ads;
using hp::test::AdsWorld;

const char* const kSceneOf[] = {"Entry", "WhatsNew", "Menu", "Game", "Finish"};

// The banners of a network that are on the stage and visible, and whether the house-ad screen draws one.
bool bannerUp(AdsWorld& w, const std::string& network) {
  bool onStage = false;
  for (auto& b : w.stage().banners()) onStage |= b.network == network && b.visible;
  bool drawn = w.shown("AdsController/Banners/Banner " + network);
  EXPECT_EQ(onStage, drawn) << network << ": the screen must draw exactly the banners that are up";
  return onStage;
}

// ---- network 0 ----

TEST(AdsKestraBanner, ShownByBuildIndexPastTheEndOfTheList) {
  AdsWorld w("always");
  w.data.bannerInScene = {true, true, false};
  w.start();
  ASSERT_TRUE(w.waitFor([&] { return bannerUp(w, mobile::kNetworkName); }, 5)) << "Entry, index 0";
  const bool want[] = {true, true, false, true, true};
  for (int i : {1, 2, 3, 4, 2, 1}) {
    w.load(kSceneOf[i]);
    EXPECT_EQ(bannerUp(w, mobile::kNetworkName), want[i]) << kSceneOf[i];
    EXPECT_FALSE(bannerUp(w, mediation::kNetworkName)) << kSceneOf[i];
  }
}

// A tapped banner opens its ad and, when the player comes back, is replaced by a fresh one.
TEST(AdsKestraBanner, ATappedBannerIsReplacedWhenThePlayerComesBack) {
  AdsWorld w("always");
  w.data.bannerInScene = {true};
  w.start();
  ASSERT_TRUE(w.waitFor([&] { return bannerUp(w, mobile::kNetworkName); }, 5));
  auto first = w.c().adsKestra->banner();
  w.click("AdsController/Banners/Banner " + std::string(mobile::kNetworkName));
  w.wait(1.5);
  EXPECT_NE(w.c().adsKestra->banner(), first);
  EXPECT_TRUE(w.waitFor([&] { return bannerUp(w, mobile::kNetworkName); }, 5));
  EXPECT_EQ(w.stage().banners().size(), 2u) << "one banner per network: the old one is gone";
}

TEST(AdsKestraBanner, NoBannersWhenTheyAreNotUsed) {
  AdsWorld w("always");
  w.data.useBanner = false;
  w.start();
  for (int i : {1, 2, 3, 4}) {
    w.load(kSceneOf[i]);
    w.wait(2);
  }
  for (auto& b : w.stage().banners()) EXPECT_NE(b.network, mobile::kNetworkName);
  EXPECT_EQ(w.c().adsKestra->banner(), nullptr);
}

// Network 0's banner cannot load: the mediation banner stands in where banners show, and nowhere
// else; once network 0's banner loads again it takes over.
TEST(AdsKestraBanner, MediationBannerStandsInUnderTheSameRule) {
  AdsWorld w("always");
  w.setNetwork(0, "flaky");
  w.net.overrides[mobile::kNetworkName].fillRate = 0;
  w.data.bannerInScene = {true, true, false};
  w.start();
  ASSERT_TRUE(w.waitFor([&] { return bannerUp(w, mediation::kNetworkName); }, 10));
  EXPECT_FALSE(bannerUp(w, mobile::kNetworkName));
  w.load("Menu");  // index 2: no banners
  EXPECT_FALSE(bannerUp(w, mediation::kNetworkName));
  w.wait(5);
  EXPECT_FALSE(bannerUp(w, mediation::kNetworkName)) << "a failure there must not bring it up";
  w.load("Game");
  EXPECT_TRUE(bannerUp(w, mediation::kNetworkName));
  w.setNetwork(0, "always");
  ASSERT_TRUE(w.waitFor([&] { return bannerUp(w, mobile::kNetworkName); }, 70));
  EXPECT_FALSE(bannerUp(w, mediation::kNetworkName));
  w.load("Menu");
  EXPECT_FALSE(bannerUp(w, mobile::kNetworkName));
  EXPECT_FALSE(bannerUp(w, mediation::kNetworkName));
}

// The waits logged by the retries of one kind, in order.
std::vector<int> retryWaits(const std::string& prefix, std::uint64_t mark) {
  std::vector<int> out;
  std::regex wait(" failed; trying again in ([0-9]+) s");
  for (auto& l : hp::Log::get().since(mark)) {
    std::smatch m;
    if (l.text.rfind(prefix, 0) == 0 && std::regex_search(l.text, m, wait)) out.push_back(std::stoi(m[1]));
  }
  return out;
}

// A network that is down fails inside each load call: the adapters ask again on later frames, after
// 1, 2, 4 ... seconds, at most 60, instead of from inside the answer.
TEST(AdsRetries, ANetworkThatStaysDownIsAskedAgainWithGrowingWaits) {
  AdsWorld w("never");
  auto mark = hp::Log::get().mark();
  w.start();
  w.wait(190);  // failures at 0, 1, 3, 7, 15, 31, 63, 123 and 183 s
  const std::vector<int> want{1, 2, 4, 8, 16, 32, 60, 60, 60};
  for (const char* kind : {"Ads_Kestra: the banner", "Ads_Kestra: the interstitial", "Ads_Kestra: the rewarded video",
                           "Ads_Plexa: initialisation"})
    EXPECT_EQ(retryWaits(kind, mark), want) << kind;
  EXPECT_EQ(
      hp::Log::get().count("Plexa Ads Initialization Failed: INTERNAL_ERROR - No connection to the ads service", mark),
      want.size());
}

// Networks that start but then refuse every load at once: network 2 asks for each placement again
// on later frames, after growing waits, never from inside the refusal (which recursed until the
// stack ran out).
TEST(AdsRetries, PlacementsRefusedAtOnceAreAskedAgainWithGrowingWaits) {
  AdsWorld w("refusing");
  auto mark = hp::Log::get().mark();
  w.start();
  w.wait(50);  // refusals at about 0, 1, 3, 7, 15 and 31 s
  EXPECT_TRUE(hp::Log::get().contains("Plexa Ads initialization complete.", mark));
  const std::vector<int> want{1, 2, 4, 8, 16, 32};
  for (const char* placement : {"Interstitial_Android", "Rewarded_Android"}) {
    EXPECT_EQ(retryWaits(std::string("Ads_Plexa: loading ") + placement, mark), want) << placement;
    EXPECT_EQ(hp::Log::get().count(std::string("Error loading Ad Unit: ") + placement, mark), want.size()) << placement;
  }
  EXPECT_FALSE(w.c().MY_IsRewardedReady());
}

// A network may report an earned reward twice, or only after the video has closed: the adapter of
// network 0 or 1 runs the action handed over with the show exactly once either way.
struct RewardReport {
  const char* name;
  int network;
  double twice, afterClose;  // shares of rewards reported so
};

class AdsAdapterReward : public ::testing::TestWithParam<RewardReport> {};

TEST_P(AdsAdapterReward, PaysTheHandedOverActionOnce) {
  const RewardReport& r = GetParam();
  AdsWorld w("always");
  w.net.profile.duplicateRewardRate = r.twice;
  w.net.profile.rewardAfterCloseRate = r.afterClose;
  w.start().pastStartUp();
  ASSERT_TRUE(w.waitFor([&] { return w.ready(r.network, true); }, 5));
  int paid = 0;
  auto pay = [&] { ++paid; };
  if (r.network == 0)
    w.c().adsKestra->MY_RewardedShow(pay);
  else
    w.c().adsMurrel->MY_RewardedShow(pay);
  ASSERT_TRUE(w.waitFor([&] { return w.showing() == r.network; }, 2));
  w.wait(w.net.lengths.rewarded + 0.5);
  EXPECT_LT(w.showing(), 0);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(w.waitFor([&] { return w.ready(r.network, true); }, 5)) << "the next video loads";
  w.wait(1);
  EXPECT_EQ(paid, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsAdapterReward,
                         ::testing::Values(RewardReport{"Kestra", 0, 0, 0}, RewardReport{"KestraTwice", 0, 1, 0},
                                           RewardReport{"KestraAfterClose", 0, 0, 1},
                                           RewardReport{"KestraTwiceAfterClose", 0, 1, 1},
                                           RewardReport{"MurrelAfterClose", 1, 0, 1},
                                           RewardReport{"MurrelTwiceAfterClose", 1, 1, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- network 1 ----

TEST(AdsMurrel, BannerPositionsMapOntoTheMediationSdk) {
  const std::pair<mobile::AdPosition, mediation::BannerPosition> table[] = {
      {mobile::AdPosition::Top, mediation::BannerPosition::TopCenter},
      {mobile::AdPosition::Bottom, mediation::BannerPosition::BottomCenter},
      {mobile::AdPosition::TopLeft, mediation::BannerPosition::TopLeft},
      {mobile::AdPosition::TopRight, mediation::BannerPosition::TopRight},
      {mobile::AdPosition::BottomLeft, mediation::BannerPosition::BottomLeft},
      {mobile::AdPosition::BottomRight, mediation::BannerPosition::BottomRight},
      {mobile::AdPosition::Center, mediation::BannerPosition::Centered},
      {mobile::AdPosition(7), mediation::BannerPosition::TopCenter},
      {mobile::AdPosition(-1), mediation::BannerPosition::TopCenter},
  };
  for (auto [from, to] : table) EXPECT_EQ(Ads_Murrel::MapPosition(from), to) << int(from);
}

// Consecutive failed loads wait 2, 4 ... 64 s of game time and then 64 s; a success starts over at
// 2. Interstitials and rewarded videos count their failures apart.
TEST(AdsMurrel, FailedLoadsBackOffAndASuccessResetsIt) {
  AdsWorld w("never");
  w.setAll("always");
  w.setNetwork(0, "never");
  w.setNetwork(2, "never");
  auto& down = w.net.overrides[mediation::kNetworkName];
  down.fillRate = down.rewardedFillRate = 0, down.latencyMin = down.latencyMax = 0, down.syncFailRate = 0;
  w.e->system<AdNetworks>().configure(w.net);
  std::vector<double> interstitialFails, rewardedFails;
  auto& sdk = mediation::Sdk::get();
  sdk.Interstitial.onAdLoadFailedEvent.subscribe(
      [&](const std::string&, const mediation::ErrorInfo&) { interstitialFails.push_back(w.e->time().time); });
  sdk.Rewarded.onAdLoadFailedEvent.subscribe(
      [&](const std::string&, const mediation::ErrorInfo&) { rewardedFails.push_back(w.e->time().time); });
  w.start();
  w.wait(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
  auto gaps = [](const std::vector<double>& t) {
    std::vector<int> out;
    for (std::size_t i = 1; i < t.size(); ++i) out.push_back(int(t[i] - t[i - 1] + 0.5));
    return out;
  };
  const std::vector<int> want{2, 4, 8, 16, 32, 64, 64};
  EXPECT_EQ(gaps(interstitialFails), want);
  EXPECT_EQ(gaps(rewardedFails), want);

  down.fillRate = down.rewardedFillRate = 1;
  w.e->system<AdNetworks>().configure(w.net);
  ASSERT_TRUE(w.waitFor([&] { return w.ready(1, false); }, 70));
  down.fillRate = down.rewardedFillRate = 0;
  w.e->system<AdNetworks>().configure(w.net);
  interstitialFails.clear();
  w.c().adsMurrel->MY_ShowInterstitial();
  ASSERT_TRUE(w.waitFor([&] { return w.showing() == 1; }, 1));
  w.click(hp::test::kAdClose);
  w.wait(2 + 4 + 1);
  EXPECT_EQ(gaps(interstitialFails), (std::vector<int>{2, 4})) << "a success starts the waits over";
}

// The SDK reports itself ready inside the initialisation call when it already is: the adapter has
// subscribed before it asks, so it does not wait for ever.
TEST(AdsMurrel, AnSdkThatIsReadyAlreadyIsHeard) {
  AdsWorld w("always");
  w.e->system<AdNetworks>().configure(w.net);
  auto& sdk = mediation::Sdk::get();
  sdk.setSdkKey(w.data.murrel.sdkKey);
  sdk.initializeSdk();
  w.wait(2);
  ASSERT_TRUE(sdk.isInitialized());
  w.start();
  EXPECT_TRUE(w.waitFor([&] { return w.ready(1, false) && w.ready(1, true); }, 5));
}

// A reward event pays the action handed over with the last show, once.
TEST(AdsMurrel, RewardEventsPayTheHandedOverActionOnce) {
  AdsWorld w("always");
  w.start();
  auto& sdk = mediation::Sdk::get();
  auto reward = [&] {
    sdk.Rewarded.onAdReceivedRewardEvent.invoke(w.data.murrel.rewardedAndroid, mediation::Reward{"coins", 1},
                                                mediation::AdInfo{});
  };
  int paid = 0;
  reward();
  ASSERT_TRUE(w.waitFor([&] { return w.ready(1, true); }, 5));
  w.c().adsMurrel->MY_RewardedShow([&] { ++paid; });
  reward();
  reward();
  EXPECT_EQ(paid, 1);
}

// ---- network 2 ----

TEST(AdsPlexa, NotReadyUntilTheServiceHasInitialisedAndLoaded) {
  AdsWorld w("slow");
  w.start();
  w.wait(w.net.profile.latencyMin - 0.5);
  EXPECT_FALSE(w.c().adsPlexa->IsReadyInterstitial());
  EXPECT_FALSE(w.c().adsPlexa->IsReadyRewarded());
  EXPECT_FALSE(w.c().MY_IsRewardedReady());
  EXPECT_TRUE(w.waitFor([&] { return w.c().adsPlexa->IsReadyRewarded(); }, 2 * w.net.profile.latencyMax + 1));
}

struct PlexaCase {
  const char* name;
  bool closeEarly;
  double showFailRate;
  const char* warning;  // "" none
  int paid;
};

class AdsPlexaRewarded : public ::testing::TestWithParam<PlexaCase> {};

// Completed pays once, skipped warns and pays nothing, broken off part way warns; each reloads.
TEST_P(AdsPlexaRewarded, CompletionStatesPayWarnAndReload) {
  const PlexaCase& pc = GetParam();
  AdsWorld w("always");
  w.start();
  auto& plexa = *w.c().adsPlexa;
  int paid = 0;
  bool sawWarning = *pc.warning == 0;
  for (int attempt = 0; attempt < 20 && !(sawWarning && attempt > 0); ++attempt) {
    ASSERT_TRUE(w.waitFor([&] { return plexa.IsReadyRewarded(); }, 5));
    w.net.overrides[engine_ads::kNetworkName] = w.net.profile;
    w.net.overrides[engine_ads::kNetworkName].showFailRate = pc.showFailRate;
    w.e->system<AdNetworks>().configure(w.net);
    auto mark = hp::Log::get().mark();
    plexa.MY_RewardedShow([&] { ++paid; }, {});
    w.step(2);
    if (pc.closeEarly && w.showing() == 2) w.click(hp::test::kAdClose);
    ASSERT_TRUE(w.waitFor([&] { return w.showing() < 0 && !plexa.IsReadyRewarded(); }, 20));
    w.net.overrides.clear();
    w.e->system<AdNetworks>().configure(w.net);
    if (*pc.warning) sawWarning = hp::Log::get().contains(pc.warning, mark);
    EXPECT_TRUE(w.waitFor([&] { return plexa.IsReadyRewarded(); }, 5)) << "the placement loads again";
    if (!*pc.warning) break;
  }
  EXPECT_TRUE(sawWarning) << pc.warning;
  EXPECT_EQ(paid, pc.paid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdsPlexaRewarded,
    ::testing::Values(PlexaCase{"Completed", false, 0, "", 1}, PlexaCase{"Skipped", true, 0, "The ad was skipped.", 0},
                      PlexaCase{"BrokenOff", false, 1, "The ad did not finish due to an error.", 0}),
    [](const auto& i) { return std::string(i.param.name); });

// A callback about a placement this adapter does not have changes nothing but the log.
TEST(AdsPlexa, CallbacksAboutAnotherPlacementOnlyLog) {
  AdsWorld w("always");
  w.start();
  auto& plexa = *w.c().adsPlexa;
  ASSERT_TRUE(w.waitFor([&] { return plexa.IsReadyInterstitial() && plexa.IsReadyRewarded(); }, 5));
  auto mark = hp::Log::get().mark();
  plexa.onAdsAdLoaded("Banner_Android");
  plexa.onAdsFailedToLoad("Banner_Android", engine_ads::LoadError::NoFill, "none");
  plexa.onAdsShowComplete("Banner_Android", engine_ads::ShowCompletionState::Skipped);
  EXPECT_TRUE(hp::Log::get().contains("Plexa Banner_Android ready", mark));
  EXPECT_TRUE(hp::Log::get().contains("Error loading Ad Unit: Banner_Android - NO_FILL - none", mark));
  EXPECT_FALSE(hp::Log::get().contains("Plexa Interstitial ready", mark));
  EXPECT_FALSE(hp::Log::get().contains("The ad was skipped.", mark));
  EXPECT_TRUE(plexa.IsReadyInterstitial());
  EXPECT_TRUE(plexa.IsReadyRewarded());
}

}  // namespace

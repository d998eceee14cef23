#pragma once
// The ad controller in a headless engine: the real controller, adapters and screens from
// data/ads.toml on the simulated networks, in "Entry" with the wallet, and four more scenes so that
// build indexes are the game's (Entry 0, WhatsNew 1, Menu 2, Game 3, Finish 4). A test picks the fill
// profile (or one network's own), may shorten the ads, and may give a scene its own objects.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/ads/AdsController.h"
#include "game/ads/Ads_Kestra.h"
#include "game/ads/Ads_Murrel.h"
#include "game/ads/Ads_Plexa.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/coins/Shop.h"
#include "game/shell/MultiSceneManager.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/engine_ads.h"
#include "platform/ads/mediation_ads.h"
#include "platform/ads/mobile_ads.h"
#include "scenes/ads_screens.h"
#include "scenes/shop_screens.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

inline constexpr const char* kAdClose = "AdsController/HouseAd/ButtonClose";
inline constexpr const char* kAdPlay = "AdsController/HouseAd/ButtonPlay";
inline constexpr const char* kContinue = "AdsController/PanelPause/Card/ButtonContinue";
inline constexpr const char* kPausePanel = "AdsController/PanelPause";
inline constexpr const char* kNotLoadedPanel = "AdsController/PanelAdsNotLoaded";
inline constexpr const char* kNotLoadedClose = "AdsController/PanelAdsNotLoaded/Card/ButtonClose";
inline constexpr const char* kLoadingPanel = "AdsController/PanelLoadingApp";

// The network number of a stage network name: 0 mobile ads, 1 mediation, 2 engine ads.
inline int networkNumber(const std::string& name) {
  if (name == ads::mobile::kNetworkName) return 0;
  if (name == ads::mediation::kNetworkName) return 1;
  if (name == ads::engine_ads::kNetworkName) return 2;
  return -1;
}

inline const char* const kNetworkNames[] = {ads::mobile::kNetworkName, ads::mediation::kNetworkName,
                                            ads::engine_ads::kNetworkName};

struct AdsWorld {
  std::unique_ptr<Engine> e;
  scenes::AdsData data = scenes::loadAds(HP_SOURCE_DIR "/data");
  ads::NetworkSettings net;
  std::map<std::string, std::function<void(Engine&)>> sceneExtras;  // more objects in a scene

  explicit AdsWorld(const std::string& profile, std::uint64_t seed = 1,
                    std::unique_ptr<Prefs> prefs = nullptr)
      : e(makeEngine(std::move(prefs), seed)) {
    net = scenes::adsSettings(data, profile, seed);
    e->system<ui::UiSystem>().setScreenSize(1920, 1080);
    MultiSceneManager::ConfigureDateSource({});  // no network date: the wallet keeps its stored allowance
  }

  // Only this network behaves otherwise (by number), from the next draw on.
  void setNetwork(int network, const std::string& profile) {
    net.overrides[kNetworkNames[network]] = data.profiles.at(profile);
    e->system<ads::AdNetworks>().configure(net);
  }
  void setAll(const std::string& profile) {
    net.profile = data.profiles.at(profile);
    net.overrides.clear();
    e->system<ads::AdNetworks>().configure(net);
  }

  // Registers the scenes and loads "Entry"; the controller starts with the first frame.
  AdsWorld& start() {
    e->system<ads::AdNetworks>().configure(net);
    auto extra = [this](const std::string& name) {
      return [this, name](Engine& en) {
        if (auto it = sceneExtras.find(name); it != sceneExtras.end()) it->second(en);
      };
    };
    e->scenes().add("Entry", [this, extra](Engine& en) {
      scenes::buildWallet(en);
      scenes::buildAds(en, data);
      extra("Entry")(en);
    });
    for (const char* name : {"WhatsNew", "Menu", "Game", "Finish"}) e->scenes().add(name, extra(name));
    e->loadFirstScene("Entry");
    step();
    return *this;
  }

  AdsController& c() const { return *AdsController::This(); }
  ads::AdStage& stage() const { return e->system<ads::AdNetworks>().stage(); }
  // The network whose full-screen ad is up, or -1.
  int showing() const { return stage().showing() ? networkNumber(stage().showing()->network) : -1; }
  float timeScale() const { return e->time().timeScale; }
  bool shown(const std::string& path) const { return ui::inspect(*e, path).active; }

  void step(int frames = 1, float dt = 1.0f / 60) { hp::test::run(*e, frames, dt); }
  void wait(double seconds, float dt = 1.0f / 60) { runFor(*e, seconds, dt); }
  // Runs frames until `done` holds; false when `seconds` of unscaled time pass first.
  bool waitFor(const std::function<bool()>& done, double seconds, float dt = 1.0f / 60) {
    double until = e->time().unscaledTime + seconds;
    while (!done()) {
      if (e->time().unscaledTime > until) return false;
      e->frame(dt);
    }
    return true;
  }
  // A player's click; the frame that takes it has run when this returns.
  void click(const std::string& path) {
    auto r = ui::click(*e, path);
    ASSERT_TRUE(r) << path << ": " << r.reason;
    step();
  }
  void load(const std::string& scene) {
    e->scenes().loadScene(scene);
    step(2);
  }
  bool ready(int network, bool rewarded) const {
    auto& c = *AdsController::This();
    switch (network) {
      case 0:
        return rewarded ? c.adsKestra->MY_IsRewardedReady() : c.adsKestra->MY_IsInterstitialReady();
      case 1:
        return rewarded ? c.adsMurrel->MY_IsRewardedReady() : c.adsMurrel->MY_IsInterstitialReady();
      default:
        return rewarded ? c.adsPlexa->IsReadyRewarded() : c.adsPlexa->IsReadyInterstitial();
    }
  }
  // Every network has both kinds loaded (the app-open ad too, when `appOpen`).
  bool allReady(bool appOpen = false) const {
    for (int n = 0; n < 3; ++n)
      if (!ready(n, false) || !ready(n, true)) return false;
    return !appOpen || c().launchAds->ad != nullptr;
  }
  void waitAllReady() {
    ASSERT_TRUE(waitFor([this] { return allReady(); }, 20)) << "the networks did not fill";
  }
  // The app-open ad of start-up is out of the way: the loading strip is done and no ad is up.
  void pastStartUp() {
    ASSERT_TRUE(waitFor([this] { return !shown(kLoadingPanel) && !c().MY_IsShowingAd() && showing() < 0; }, 30));
    if (shown(kPausePanel)) click(kContinue);
  }
};

}  // namespace hp::test

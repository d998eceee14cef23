#pragma once
// The one entry point for full-screen ads. It owns an adapter per ad network and the app-open ad
// manager, starts them, and serves interstitials (on every scene load, on the repeater's timer) and
// rewarded videos (on demand), choosing the network by a rotation kept in the store that avoids the
// same network twice in a row. The game is paused behind the pause panel while an ad is up; a video
// the player asked for with none ready shows the ads-not-loaded panel instead.
//
// Network numbers: 0 Ads_Kestra, 1 Ads_Murrel, 2 Ads_Plexa.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "game/ads/AdSupport.h"
#include "platform/ads/mobile_ads.h"

class Ads_Kestra;
class Ads_Murrel;
class Ads_Plexa;
class AppOpenAdManager;

class AdsController : public hp::Component {
 public:
  using Action = std::function<void()>;
  static constexpr const char* currentInterstitialKey = "AdsController: CurrentInterstitial_AdsService";
  static constexpr const char* currentRewardedKey = "AdsController: CurrentRewarded_AdsService";

  // The registered instance, or null.
  static AdsController* This() { return this_.get(); }

  hp::Ref<Ads_Plexa> adsPlexa;
  std::string gameID_ANDROID_PLEXA;
  std::string gameID_IPHONE_PLEXA;
  hp::Ref<Ads_Kestra> adsKestra;
  hp::Ref<AppOpenAdManager> launchAds;
  std::string launchId_ANDROID_KESTRA;  // the app-open ad unit id
  std::string launchId_IPHONE_KESTRA;
  bool isUseBanner = true;
  std::string bannerId_ANDROID_KESTRA, bannerId_IPHONE_KESTRA;
  hp::ads::mobile::AdPosition positionBanner = hp::ads::mobile::AdPosition::Top;  // banners of networks 0 and 1
  std::string interstitialId_ANDROID_KESTRA, interstritialId_IPHONE_KESTRA;
  std::string rewardedVideoId_ANDROID_KESTRA, rewardedVideoId_IPHONE_KESTRA;
  hp::Ref<Ads_Murrel> adsMurrel;
  std::string bannerId_ANDROID_MURREL, bannerId_IPHONE_MURREL;
  std::string interstitialId_ANDROID_MURREL, interstritialId_IPHONE_MURREL;
  std::string rewardedVideoId_ANDROID_MURREL, rewardedVideoId_IPHONE_MURREL;
  hp::Ref<hp::GameObject> go_PanelPause;         // its continue button calls UA_Continue
  hp::Ref<hp::GameObject> go_PanelAdsNotLoaded;  // its close button calls UA_ClosePanelAdsNotLoaded
  std::vector<bool> isShowBannerList;            // per scene build index: network 0 shows its banner there
  // Unscaled seconds an ad may take to open, and once open to close, before the game goes on
  // without it (a network whose answer never comes must not leave the game frozen).
  float openTimeoutSeconds = 5;
  float showTimeoutSeconds = 90;

  AdsController();
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // Each read advances its rotation and stores the network it gives.
  int CurrentInterstitial_AdsService();
  int CurrentRewarded_AdsService();

  // An interstitial, when a network has one ready; nobody asked for it, so with none ready nothing
  // happens at all.
  void MY_ShowInterstitial();
  // A rewarded video; `actionRewarded` runs (once) when the network reports the reward earned.
  void MY_ShowRewardedVideo(Action actionRewarded);
  // The same, and `actionAfter` runs once the request is over, whatever came of it: at once when no
  // network has a video (then without the ads-not-loaded panel), else when the video has closed or
  // could not be shown. For callers that must go on either way, like quitting. Asked for while
  // another ad is up or on its way, the request waits until that one is over.
  void MY_ShowRewardedVideo(Action actionRewarded, Action actionAfter);
  // The network for a request: `preferred` (the rotation's) unless it showed `last`; then the other
  // two, in ascending order unless the first of them showed last; and when the preferred network is
  // the only one ready, it after all. -1 when none is ready.
  static int ChooseNetwork(int preferred, int last, const std::function<bool(int)>& isReady);
  // Whether any network has one ready, asked in the order 2, 0, 1.
  bool MY_IsInterstitialReady();
  bool MY_IsRewardedReady();
  // A full-screen ad is up or on its way (asked for here, or the app-open ad): no second one now.
  bool MY_IsShowingAd() const;

  void MY_GamePause(bool isPause);
  void MY_VideoIsNotLoaded();
  // Quits after network 0's interstitial when it has one ready, else at once.
  void MY_Quit();
  void UA_Continue();
  void UA_ClosePanelAdsNotLoaded();

 private:
  enum class Kind { Interstitial, Rewarded };
  // A video the player asked for, kept until the controller is free.
  struct Video {
    Action rewarded;
    Action after;
  };
  // One full-screen ad asked of an adapter, from the request until it has closed or failed.
  struct Request {
    int network;
    bool paused;  // the game was paused for it
    Action after;
    double deadline;  // unscaled time by which it must open, then close
    bool opened = false;
  };

  int _NextService(int& counter, const char* key);
  bool _IsReady(int network, Kind kind);
  bool _AnyReady(Kind kind);
  int _Choose(Kind kind, int preferred, int last);  // ChooseNetwork on the adapters' readiness
  void _Show(Kind kind, int network, const Action& actionRewarded);
  void _SceneLoaded();
  void _AdEvent(int network, AdShowEvent event);
  void _End(bool shown);

  int _adsServicesCount = 3;
  int _isInterstitialCounter = 0;
  int _isRewardedCounter = 0;
  int _lastChangedRewardedAds = -1;
  int _lastInterstitialAds = -1;
  bool _interstitialDue = false;  // a scene loaded: its interstitial comes once the scene has started
  std::optional<Request> _request;
  std::deque<Video> _waitingVideos;  // in the order they were asked for
  PauseHold _pause{"AdsController"};
  hp::Event<const hp::SceneInfo&>::Id _sceneLoadedId = 0;

  static inline hp::Ref<AdsController> this_;
};

#pragma once
// Network 1: the ad mediation SDK. It waits for the SDK to report that it is ready, then creates the
// banner and keeps one interstitial and one rewarded video loading, trying a failed load again
// after 2, 4 ... 64 seconds of game time. It never shows its banner on its own account: network 0
// shows it while its own banner is missing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/ads/AdSupport.h"
#include "platform/ads/mediation_ads.h"
#include "platform/ads/mobile_ads.h"

class Ads_Murrel : public hp::Component {
 public:
  using Action = std::function<void()>;

  std::string sdkKey;  // supplied with the build; never written to the log or shown

  Ads_Murrel();
  void MY_Init(std::string bannerID_ANDROID, std::string bannerID_IPHONE, hp::ads::mobile::AdPosition positionBanner,
               std::string interstitialID_ANDROID, std::string interstitialID_IPHONE, std::string rewardedID_ANDROID,
               std::string rewardedID_IPHONE);
  bool MY_IsInterstitialReady() const;
  void MY_ShowInterstitial();
  bool MY_IsRewardedReady() const;
  // `rewardAction` runs once, when the SDK reports the reward received.
  void MY_RewardedShow(Action rewardAction);
  void MY_ShowBanner();
  void MY_HideBanner();

  void Init_Banner();
  void Init_Interstitial();
  void Init_Rewarded();

  // The mediation SDK's banner position for the controller's; any other value gives top centre.
  static hp::ads::mediation::BannerPosition MapPosition(hp::ads::mobile::AdPosition position);
  // The wait before the next try after `attempt` consecutive failed loads: 2 to the power min(6, attempt).
  static float RetryDelaySeconds(int attempt);

  hp::Event<AdShowEvent> onFullScreen;

  void onDestroy() override;

 private:
  hp::Routine _Init();
  void LoadInterstitial();
  void LoadRewardedAd();
  // Subscribes `fn` to a process-wide SDK event, to be unsubscribed when this adapter goes.
  template <class E, class Fn>
  void _Listen(E& event, Fn fn);

  bool _isLoaded = false;
  std::string _rewardedID;
  std::string _interstitialID;
  std::string _bannerID;
  hp::ads::mediation::BannerPosition _bannerPosition = hp::ads::mediation::BannerPosition::TopCenter;
  Action _rewardedAction;
  int retryAttempt = 0;
  int retryAttempt2 = 0;

  hp::ads::mediation::Sdk* _sdk = nullptr;
  std::vector<std::function<void()>> _unsubscribe;
};

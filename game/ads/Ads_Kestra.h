#pragma once
// Network 0: the mobile ads SDK's banner, interstitial and rewarded video. One ad object of each kind
// is kept, and a fresh one loads as soon as the last has closed, so one is normally waiting. The
// banner shows or hides with the scene; when it cannot load, the mediation banner (network 1) stands
// in for it, under the same per-scene rule.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "game/ads/AdSupport.h"
#include "platform/ads/mobile_ads.h"

class Ads_Kestra : public hp::Component {
 public:
  using Action = std::function<void()>;

  void MY_Init(bool isUseBanner, std::string bannerId_ANDROID, std::string bannerId_IPHONE,
               hp::ads::mobile::AdPosition positionBanner, std::vector<bool> isShowBannerList,
               std::string interstitialId_ANDROID, std::string interstitialId_IPHONE,
               std::string rewardedVideoId_ANDROID, std::string rewardedVideoId_IPHONE);
  bool MY_IsInterstitialReady() const;
  bool MY_IsRewardedReady() const;
  void MY_ShowInterstitial();
  // `actionInterstitial` runs once, when this interstitial closes.
  void MY_ShowInterstitial(Action actionInterstitial);
  // `actionRewarded` runs once, when the reward is earned.
  void MY_RewardedShow(Action actionRewarded);
  void MY_ShowBanner();
  void MY_HideBanner();

  // How the full-screen ads it was asked to show went, for the controller.
  hp::Event<AdShowEvent> onFullScreen;
  const std::shared_ptr<hp::ads::mobile::BannerView>& banner() const { return _banner; }

  void onDestroy() override;

 private:
  void _Init(bool isUseBanner, std::string bannerId_ANDROID, std::string bannerId_IPHONE,
             hp::ads::mobile::AdPosition positionBanner, std::vector<bool> isShowBannerList,
             std::string interstitialId_ANDROID, std::string interstitialId_IPHONE, std::string rewardedVideoId_ANDROID,
             std::string rewardedVideoId_IPHONE);
  void _InitBanner();
  void _InitInterstitial();
  void _InitRewardedVideo();
  void _SceneLoaded();
  void _ShowBanner();
  bool _SceneShowsBanner() const;
  void _MediationBanner(bool show);

  void _BannerLoaded();
  void _BanneFailedToLoad(const hp::ads::mobile::AdError& error);
  void _BannerClosed();
  void _InterstitialLoaded();
  void _InterstitialOpening();
  void _InterstitialFailedToLoad(const hp::ads::mobile::AdError& error);
  void _InterstitialClosed();
  void _RewardVideoLoaded();
  void _RewardVideoFailedToLoad(const hp::ads::mobile::AdError& error);
  void _RewardVideoOpening();
  void _HandleRewardedAdFailedToShow(const hp::ads::mobile::AdError& error);
  void _RewardVideoRewarded(const hp::ads::mobile::Reward& reward);
  void _RewardVideoClosed();

  bool _isUseBanner = false;
  std::string _bannerId_ANDROID;
  std::string _bannerId_IPHONE;
  hp::ads::mobile::AdPosition _positionBanner = hp::ads::mobile::AdPosition::Top;
  std::shared_ptr<hp::ads::mobile::BannerView> _banner;
  std::vector<bool> _isShowBannerList;
  std::string _interstitialId_ANDROID;
  std::string _interstitialId_IPHONE;
  std::shared_ptr<hp::ads::mobile::InterstitialAd> _interstitial;
  Action _actionInterstitial;
  std::string _rewardedVideoId_ANDROID;
  std::string _rewardedVideoId_IPHONE;
  std::shared_ptr<hp::ads::mobile::RewardedAd> _rewardedVideo;
  Action _actionRewarded;

  bool _isMediationBannerStandIn = false;  // this banner failed: the mediation banner stands in
  RetryDelay _bannerRetry, _interstitialRetry, _rewardedRetry;
  hp::Event<const hp::SceneInfo&>::Id _sceneLoadedId = 0;
};

#pragma once
// Network 2: the engine's ads service, by placement name. It keeps one interstitial and one rewarded
// placement loaded, knows which are ready, and runs the reward action when a rewarded ad completes.
// Failed initialisations and loads are tried again on a later frame, after a growing wait.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "game/ads/AdSupport.h"
#include "platform/ads/engine_ads.h"

class Ads_Plexa : public hp::Component,
                  public hp::ads::engine_ads::InitializationListener,
                  public hp::ads::engine_ads::LoadListener,
                  public hp::ads::engine_ads::ShowListener {
 public:
  using Action = std::function<void()>;

  void MY_Init(std::string gameID_ANDROID, std::string gameID_IPHONE);
  // The placement has loaded and has not been shown or failed since.
  bool IsReadyInterstitial() const { return _isReadyInterstitial; }
  bool IsReadyRewarded() const { return _isReadyRewarded; }
  bool MY_IsInterstitialReady() const { return IsReadyInterstitial(); }
  bool MY_IsRewardedReady() const { return IsReadyRewarded(); }
  // Both actions are ignored.
  void MY_ShowInterstitial(Action onFinishedAction, Action onSkippedAction);
  // `rewardAction` runs once, when the rewarded ad completes; `onSkippedAction` is ignored.
  void MY_RewardedShow(Action rewardAction, Action onSkippedAction);

  hp::Event<AdShowEvent> onFullScreen;

  void onDestroy() override;

  // The service's listener callbacks.
  void onInitializationComplete() override;
  void onInitializationFailed(hp::ads::engine_ads::InitializationError error, const std::string& message) override;
  void onAdsAdLoaded(const std::string& placementId) override;
  void onAdsFailedToLoad(const std::string& placementId, hp::ads::engine_ads::LoadError error,
                         const std::string& message) override;
  void onAdsShowFailure(const std::string& placementId, hp::ads::engine_ads::ShowError error,
                        const std::string& message) override;
  void onAdsShowStart(const std::string& placementId) override;
  void onAdsShowClick(const std::string&) override {}
  void onAdsShowComplete(const std::string& placementId, hp::ads::engine_ads::ShowCompletionState state) override;

 private:
  void _Init(std::string gameID_ANDROID, std::string gameID_IPHONE);
  void _Initialize();
  void _LoadAd();
  void _LoadAdInterstitial();
  void _LoadAdRewarded();
  // The placement's flag cleared and its next load asked for, at once or after the retry wait.
  void _Reload(const std::string& placementId, bool afterFailure);

  std::string _gameID;
  std::string _interstitialPlacementId = "Interstitial_";
  std::string _rewardedPlacementId = "Rewarded_";
  Action _rewardedAction;
  bool _isReadyInterstitial = false;
  bool _isReadyRewarded = false;
  RetryDelay _initRetry, _interstitialRetry, _rewardedRetry;
};

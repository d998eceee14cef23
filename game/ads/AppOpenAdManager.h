#pragma once
// App-open ads of network 0's SDK: shown when the controller starts (only if one has loaded by
// then), when the start-up loading panel finishes, and each time the app comes back to the
// foreground. At most one is kept loaded and one shown; while it is up the game is paused. It waits
// while another full-screen ad is up.
#include <memory>

#include "engine/core/component.h"
#include "game/ads/AdSupport.h"
#include "platform/ads/mobile_ads.h"

class AppOpenAdManager : public hp::Component {
 public:
  std::shared_ptr<hp::ads::mobile::AppOpenAd> ad;  // the loaded ad, until it is dismissed or fails to show
  bool isShowingAd = false;                        // from the show request until it is dismissed

  void awake() override;
  void start() override;
  void onDestroy() override;

  void LoadAd();
  void ShowAdIfAvailable();

 private:
  bool IsAdAvailable() const { return ad != nullptr; }
  void _Attach(hp::ads::mobile::AppOpenAd& loaded);
  void HandleAdDidDismissFullScreenContent();
  void HandleAdFailedToPresentFullScreenContent(const hp::ads::mobile::AdError& error);
  void HandleAdDidPresentFullScreenContent();
  void HandleAdDidRecordImpression();
  void HandlePaidEvent(const hp::ads::mobile::AdValue& value);
  void OnAppStateChanged(hp::ads::mobile::AppState state);

  PauseHold _pause{"AppOpenAdManager"};
  hp::Event<hp::ads::mobile::AppState>::Id _appStateId = 0;
};

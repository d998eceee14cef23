#pragma once
// App-open ads of network 0's SDK: shown when the controller starts (only if one has loaded by
// then), when the start-up loading panel finishes, and each time the app comes back to the
// foreground. At most one is kept loaded and one shown; while it is up the game is paused. It waits
// while another full-screen ad is up, and gives up on one that does not open or close in the ad
// controller's time.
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
  void update() override;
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
  // The shown ad is over, whatever became of it: dropped, the game given back, the next one loading.
  void _Done();

  PauseHold _pause{"AppOpenAdManager"};
  bool _presented = false;
  double _deadline = 0;     // unscaled time by which the shown ad must open, then close
  double _showSeconds = 0;  // how long it may stay up once open
  hp::Event<hp::ads::mobile::AppState>::Id _appStateId = 0;
};

/*
 * Turns the ads service's listener callbacks into a cycle of load, ready, show and reload for two
 * placements. Completed initialisation asks for both loads, and onAdsAdLoaded marks the placement
 * ready. A failed load, a failed show and a finished show all go through _Reload, which clears the
 * mark and asks again. The callbacks serve both placements, so the handlers compare the id they
 * get with the two stored ones before touching any state.
 */
#include "game/ads/Ads_Plexa.h"

#include "engine/core/log.h"

using namespace hp::ads::engine_ads;

void Ads_Plexa::MY_Init(std::string gameID_ANDROID, std::string gameID_IPHONE) {
  _Init(std::move(gameID_ANDROID), std::move(gameID_IPHONE));
}

void Ads_Plexa::_Init(std::string gameID_ANDROID, std::string) {
  _gameID = std::move(gameID_ANDROID);
  // Both placement ids must be set before _Initialize, since its completion callback loads by them
  // and later callbacks are matched against them.
  _interstitialPlacementId = "Interstitial_Android";
  _isReadyInterstitial = false;
  _isReadyRewarded = false;
  _rewardedPlacementId = "Rewarded_Android";
  _Initialize();
}

// The service was given `this` as its listener, so it has to drop it before the object goes.
void Ads_Plexa::onDestroy() { Advertisement::forget(this); }

// Reads the id from the member, so a retry can repeat the call without the arguments of MY_Init.
void Ads_Plexa::_Initialize() { Advertisement::initialize(_gameID, false, this); }

void Ads_Plexa::_LoadAd() {
  _LoadAdInterstitial();
  _LoadAdRewarded();
}

void Ads_Plexa::_LoadAdInterstitial() { Advertisement::load(_interstitialPlacementId, this); }
void Ads_Plexa::_LoadAdRewarded() { Advertisement::load(_rewardedPlacementId, this); }

void Ads_Plexa::MY_ShowInterstitial(Action, Action) {
  if (_isReadyInterstitial) Advertisement::show(_interstitialPlacementId, this);
}

void Ads_Plexa::MY_RewardedShow(Action rewardAction, Action) {
  if (!_isReadyRewarded) return;
  // Stored before the show, so that a completion reported inside the call finds it. When nothing
  // is ready, the action is dropped without being run.
  _rewardedAction = std::move(rewardAction);
  Advertisement::show(_rewardedPlacementId, this);
}

void Ads_Plexa::onInitializationComplete() {
  hp::log::info("Plexa Ads initialization complete.");
  // The next failure, if one comes, starts again from the shortest wait.
  _initRetry.reset();
  _LoadAd();
}

void Ads_Plexa::onInitializationFailed(InitializationError error, const std::string& message) {
  hp::log::info(std::string("Plexa Ads Initialization Failed: ") + errorName(error) + " - " + message);
  // Only the initialisation is repeated. The loads follow from onInitializationComplete once a try
  // succeeds.
  retryLater(*this, "RetryInitialize", "initialisation", _initRetry, [this] { _Initialize(); });
}

void Ads_Plexa::onAdsAdLoaded(const std::string& placementId) {
  hp::log::info("Plexa " + placementId + " ready");
  // An id that matches neither placement is logged and changes nothing.
  if (placementId == _interstitialPlacementId) {
    hp::log::info("Plexa Interstitial ready");
    _isReadyInterstitial = true;
    _interstitialRetry.reset();
  }
  if (placementId == _rewardedPlacementId) {
    hp::log::info("Plexa Rewarded ready");
    _isReadyRewarded = true;
    _rewardedRetry.reset();
  }
}

void Ads_Plexa::onAdsFailedToLoad(const std::string& placementId, LoadError error, const std::string& message) {
  hp::log::info("Error loading Ad Unit: " + placementId + " - " + errorName(error) + " - " + message);
  _Reload(placementId, true);
}

void Ads_Plexa::onAdsShowFailure(const std::string& placementId, ShowError error, const std::string& message) {
  hp::log::info("Error showing Ad Unit " + placementId + ": " + errorName(error) + " - " + message);
  // The ad did not play, so its action is dropped and no later completion can pay it.
  if (placementId == _rewardedPlacementId) _rewardedAction = nullptr;
  // A failed show says nothing against loading, so the next load is asked for at once; only a
  // failed load waits.
  _Reload(placementId, false);
  if (placementId == _interstitialPlacementId || placementId == _rewardedPlacementId)
    onFullScreen.invoke(AdShowEvent::FailedToShow);
}

void Ads_Plexa::onAdsShowStart(const std::string& placementId) {
  if (placementId == _interstitialPlacementId || placementId == _rewardedPlacementId)
    onFullScreen.invoke(AdShowEvent::Opened);
}

void Ads_Plexa::onAdsShowComplete(const std::string& placementId, ShowCompletionState state) {
  if (placementId == _rewardedPlacementId) {
    if (state == ShowCompletionState::Skipped) hp::log::warning("The ad was skipped.");
    if (state == ShowCompletionState::Error) hp::log::warning("The ad did not finish due to an error.");
    // Taken out in every state: a completed show pays once, a skipped one never.
    auto action = std::exchange(_rewardedAction, nullptr);
    // Runs from the local copy with the member already empty, so an action cannot be run a second
    // time by a repeated callback.
    if (state == ShowCompletionState::Completed && action) action();
  }
  // By the time listeners hear Closed, the reward has been paid and the next load requested.
  _Reload(placementId, false);
  if (placementId == _interstitialPlacementId || placementId == _rewardedPlacementId)
    onFullScreen.invoke(AdShowEvent::Closed);
}

// After a failure the load waits on a later frame: a service that fails inside the call, or stays
// down, would otherwise be asked again from inside its own answer, for ever.
void Ads_Plexa::_Reload(const std::string& placementId, bool afterFailure) {
  if (placementId == _rewardedPlacementId) {
    // Cleared before the load is asked for. Cleared afterwards, it could wipe out a ready mark set
    // by an answer inside the call.
    _isReadyRewarded = false;
    if (afterFailure)
      retryLater(*this, "RetryRewarded", "loading " + placementId, _rewardedRetry, [this] { _LoadAdRewarded(); });
    else
      _LoadAdRewarded();
  }
  if (placementId == _interstitialPlacementId) {
    // As above, but with a retry delay of its own, so failures of one placement do not slow the
    // other.
    _isReadyInterstitial = false;
    if (afterFailure)
      retryLater(*this, "RetryInterstitial", "loading " + placementId, _interstitialRetry,
                 [this] { _LoadAdInterstitial(); });
    else
      _LoadAdInterstitial();
  }
}

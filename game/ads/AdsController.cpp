/*
 * Turns requests for full-screen ads into one adapter call at a time. A request passes the
 * readiness check, pauses the game, advances the rotation, picks a network and is then shown.
 * While _request is set, further interstitials are dropped and further videos are queued. It is
 * cleared in _End, reached either from an adapter's event through _AdEvent or from the deadline
 * checked in update. start has to run before requests are made, since it restores the rotation,
 * subscribes to the adapters and hands them their ids.
 */
#include "game/ads/AdsController.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "game/ads/Ads_Kestra.h"
#include "game/ads/Ads_Murrel.h"
#include "game/ads/Ads_Plexa.h"
#include "game/ads/AppOpenAdManager.h"

AdsController::AdsController() {
  expose("UA_Continue", [this] { UA_Continue(); });
  expose("UA_ClosePanelAdsNotLoaded", [this] { UA_ClosePanelAdsNotLoaded(); });
  expose("MY_Quit", [this] { MY_Quit(); });
}

void AdsController::awake() {
  // The first instance registers itself and outlives scene changes; a later one destroys its own
  // object and leaves this_ alone.
  if (this_) {
    engine().destroy(gameObject());
    return;
  }
  this_ = this;
  engine().dontDestroyOnLoad(gameObject());
}

void AdsController::start() {
  launchAds->ShowAdIfAvailable();
  _sceneLoadedId = engine().scenes().sceneLoaded.subscribe([self = hp::Ref<AdsController>(this)](const hp::SceneInfo&) {
    if (self) self->_SceneLoaded();
  });
  // The store holds a network number; anything else (an edited file) starts the rotation at 0.
  auto stored = [this](const char* key) {
    int v = engine().prefs().getInt(key, 0);
    if (v >= 0 && v < _adsServicesCount) return v;
    hp::log::warning(std::string("AdsController: \"") + key + "\" held " + std::to_string(v) +
                     ", which is no network; the rotation starts at network 0");
    return 0;
  };
  // The store holds the network given last, not the next one, so the first request after a start
  // prefers it again: with 1 stored, the preferences run 1, 2, 0.
  _isInterstitialCounter = stored(currentInterstitialKey);
  _isRewardedCounter = stored(currentRewardedKey);
  auto listen = [this](hp::Event<AdShowEvent>& events, int network) {
    events.subscribe([self = hp::Ref<AdsController>(this), network](AdShowEvent e) {
      if (self) self->_AdEvent(network, e);
    });
  };
  // Subscribed before MY_Init, so nothing an adapter reports during its start is missed. The
  // numbers must match the cases in _IsReady and _Show, because _AdEvent compares them with the
  // request's.
  listen(adsKestra->onFullScreen, 0);
  listen(adsMurrel->onFullScreen, 1);
  listen(adsPlexa->onFullScreen, 2);
  adsPlexa->MY_Init(gameID_ANDROID_PLEXA, gameID_IPHONE_PLEXA);
  adsKestra->MY_Init(isUseBanner, bannerId_ANDROID_KESTRA, bannerId_IPHONE_KESTRA, positionBanner, isShowBannerList,
                     interstitialId_ANDROID_KESTRA, interstritialId_IPHONE_KESTRA, rewardedVideoId_ANDROID_KESTRA,
                     rewardedVideoId_IPHONE_KESTRA);
  adsMurrel->MY_Init(bannerId_ANDROID_MURREL, bannerId_IPHONE_MURREL, positionBanner, interstitialId_ANDROID_MURREL,
                     interstritialId_IPHONE_MURREL, rewardedVideoId_ANDROID_MURREL, rewardedVideoId_IPHONE_MURREL);
}

void AdsController::onDestroy() { engine().scenes().sceneLoaded.unsubscribe(_sceneLoadedId); }

void AdsController::update() {
  // The flag is cleared whether or not an ad is ready, so a scene load gets one try. It runs ahead
  // of the queue below: if an interstitial starts here, a waiting video keeps waiting.
  if (_interstitialDue) {
    _interstitialDue = false;
    MY_ShowInterstitial();
  }
  // Unscaled time goes on while the pause freezes the game, so the deadline can still pass. An ad
  // that opened but did not close in time also ends as not shown, which lifts the pause.
  if (_request && engine().time().unscaledTime > _request->deadline) {
    hp::log::warning("AdsController: the ad of network " + std::to_string(_request->network) + " did not " +
                     (_request->opened ? "close" : "open") + " in time; the game goes on");
    _End(false);
  }
  // At most one video leaves the queue per frame. It is taken out before the call, because the
  // actions run by that call may queue further videos.
  if (!_waitingVideos.empty() && !MY_IsShowingAd()) {
    Video next = std::move(_waitingVideos.front());
    _waitingVideos.pop_front();
    MY_ShowRewardedVideo(std::move(next.rewarded), std::move(next.after));
  }
}

// The scene's own start calls come first (the game director sets the speed mode there), so the
// interstitial's pause finds, and later gives back, the scene's time scale.
void AdsController::_SceneLoaded() { _interstitialDue = true; }

int AdsController::CurrentInterstitial_AdsService() {
  return _NextService(_isInterstitialCounter, currentInterstitialKey);
}
int AdsController::CurrentRewarded_AdsService() { return _NextService(_isRewardedCounter, currentRewardedKey); }

int AdsController::_NextService(int& counter, const char* key) {
  int s = counter % _adsServicesCount;
  // With the counter at 2, network 2 is given and stored, and the counter wraps to 0.
  counter = (s + 1) % _adsServicesCount;  // the same sequence as an ever-growing counter, without the overflow
  engine().prefs().setInt(key, s);
  engine().prefs().save();
  return s;
}

bool AdsController::_IsReady(int network, Kind kind) {
  bool interstitial = kind == Kind::Interstitial;
  switch (network) {
    case 0:
      return interstitial ? adsKestra->MY_IsInterstitialReady() : adsKestra->MY_IsRewardedReady();
    case 1:
      return interstitial ? adsMurrel->MY_IsInterstitialReady() : adsMurrel->MY_IsRewardedReady();
    case 2:
      return interstitial ? adsPlexa->IsReadyInterstitial() : adsPlexa->IsReadyRewarded();
  }
  return false;
}

bool AdsController::_AnyReady(Kind kind) {
  for (int network : {2, 0, 1})
    if (_IsReady(network, kind)) return true;
  return false;
}

bool AdsController::MY_IsInterstitialReady() { return _AnyReady(Kind::Interstitial); }
bool AdsController::MY_IsRewardedReady() { return _AnyReady(Kind::Rewarded); }

bool AdsController::MY_IsShowingAd() const { return _request || (launchAds && launchAds->isShowingAd); }

// With all three ready, preferred 1 and last 1, the others sort to 0, 2 and network 0 is chosen.
// With preferred 1 not ready and last 0, they swap to 2, 0 and network 2 is chosen. Avoiding a
// repeat gives way only when no other network is ready.
int AdsController::ChooseNetwork(int preferred, int last, const std::function<bool(int)>& isReady) {
  if (isReady(preferred) && last != preferred) return preferred;
  int others[2] = {(preferred + 1) % 3, (preferred + 2) % 3};
  if (others[0] > others[1]) std::swap(others[0], others[1]);
  if (last == others[0]) std::swap(others[0], others[1]);
  for (int network : others)
    if (isReady(network)) return network;
  return isReady(preferred) ? preferred : -1;
}

int AdsController::_Choose(Kind kind, int preferred, int last) {
  return ChooseNetwork(preferred, last, [&](int network) { return _IsReady(network, kind); });
}

void AdsController::_Show(Kind kind, int network, const Action& actionRewarded) {
  bool interstitial = kind == Kind::Interstitial;
  switch (network) {
    case 0:
      if (interstitial)
        adsKestra->MY_ShowInterstitial();
      else
        adsKestra->MY_RewardedShow(actionRewarded);
      break;
    case 1:
      if (interstitial)
        adsMurrel->MY_ShowInterstitial();
      else
        adsMurrel->MY_RewardedShow(actionRewarded);
      break;
    case 2:
      if (interstitial)
        adsPlexa->MY_ShowInterstitial({}, {});
      else
        adsPlexa->MY_RewardedShow(actionRewarded, {});
      break;
  }
}

void AdsController::MY_ShowInterstitial() {
  // Readiness is checked before the rotation moves, so a request that finds no ad costs no turn,
  // and _Choose has a ready network to return instead of -1.
  if (MY_IsShowingAd() || !MY_IsInterstitialReady()) return;
  MY_GamePause(true);
  int s = CurrentInterstitial_AdsService();
  int chosen = _Choose(Kind::Interstitial, s, _lastInterstitialAds);
  _lastInterstitialAds = chosen;
  // Set before _Show, because _AdEvent ignores an event that finds no request, and an adapter may
  // answer inside the show call.
  _request = Request{chosen, true, {}, engine().time().unscaledTime + openTimeoutSeconds};
  _Show(Kind::Interstitial, chosen, {});
}

void AdsController::MY_ShowRewardedVideo(Action actionRewarded) { MY_ShowRewardedVideo(std::move(actionRewarded), {}); }

void AdsController::MY_ShowRewardedVideo(Action actionRewarded, Action actionAfter) {
  if (MY_IsShowingAd()) {
    hp::log::info("AdsController: a video was asked for while another ad is up; it comes once that one is over");
    // update later sends the video through this method from the top, so readiness and network are
    // judged then, not now.
    _waitingVideos.push_back({std::move(actionRewarded), std::move(actionAfter)});
    return;
  }
  if (!MY_IsRewardedReady()) {
    if (actionAfter)
      actionAfter();
    else
      MY_VideoIsNotLoaded();
    return;
  }
  MY_GamePause(true);
  int s = CurrentRewarded_AdsService();
  int chosen = _Choose(Kind::Rewarded, s, _lastChangedRewardedAds);
  _lastChangedRewardedAds = chosen;
  _request = Request{chosen, true, std::move(actionAfter), engine().time().unscaledTime + openTimeoutSeconds};
  _Show(Kind::Rewarded, chosen, once(std::move(actionRewarded)));
}

void AdsController::_AdEvent(int network, AdShowEvent event) {
  // Drops events nobody waits for, such as a close that arrives after the deadline has already
  // ended the request.
  if (!_request || _request->network != network) return;
  switch (event) {
    case AdShowEvent::Opened:
      _request->opened = true;
      // Opening replaces the first deadline: by default an ad has 5 seconds to open, then 90 more,
      // counted from the opening, to close.
      _request->deadline = engine().time().unscaledTime + showTimeoutSeconds;
      break;
    case AdShowEvent::Closed:
      _End(true);
      break;
    case AdShowEvent::FailedToShow:
      _End(false);
      break;
  }
}

// A closed ad leaves the game paused under the pause panel until the player goes on; one that never
// showed gives the game back at once.
void AdsController::_End(bool shown) {
  // The request is moved out and cleared before its action runs, so that action finds the
  // controller free and may ask for the next ad itself.
  Request done = std::move(*_request);
  _request.reset();
  if (!shown && done.paused) MY_GamePause(false);
  if (done.after) done.after();
}

// Pause and panel switch together, so whatever pauses the game here also brings up the button that
// ends the pause.
void AdsController::MY_GamePause(bool isPause) {
  if (isPause)
    _pause.hold(engine());
  else
    _pause.release(engine());
  go_PanelPause->setActive(isPause);
}

void AdsController::MY_VideoIsNotLoaded() {
  MY_GamePause(true);
  go_PanelAdsNotLoaded->setActive(true);
}

void AdsController::MY_Quit() {
  auto quit = once([e = &engine()] { e->requestQuit(); });
  if (MY_IsShowingAd() || !adsKestra->MY_IsInterstitialReady()) {
    quit();
    return;
  }
  // Network 0 quits when its interstitial closes; the request quits if it never shows.
  _request = Request{0, false, quit, engine().time().unscaledTime + openTimeoutSeconds};
  // The adapter and the request hold copies of the same once-only action. On a close the adapter's
  // copy quits first and the one run by _End does nothing. The request is marked as not paused, so
  // _End has no pause to give back.
  adsKestra->MY_ShowInterstitial(quit);
}

void AdsController::UA_Continue() { MY_GamePause(false); }

void AdsController::UA_ClosePanelAdsNotLoaded() {
  MY_GamePause(false);
  go_PanelAdsNotLoaded->setActive(false);
}

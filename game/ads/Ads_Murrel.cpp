/*
 * Works by reacting to the mediation SDK's events. MY_Init subscribes and starts the SDK, and the
 * _Init routine goes on once the ready event has set _isLoaded. It then registers the handlers of
 * each full-screen format and asks for its first load. After that the handlers keep the cycle
 * going: a failed load schedules another, and a closed or failed show asks for the next. Every
 * subscription goes through _Listen, so that onDestroy can undo them all.
 */
#include "game/ads/Ads_Murrel.h"

#include <algorithm>
#include <cmath>

using hp::ads::mediation::AdInfo;
using hp::ads::mediation::BannerPosition;
using hp::ads::mediation::ErrorInfo;
using hp::ads::mobile::AdPosition;

Ads_Murrel::Ads_Murrel() {
  // The load-failed handlers pass these names to invoke(), so the strings must match there and
  // here.
  expose("LoadInterstitial", [this] { LoadInterstitial(); });
  expose("LoadRewardedAd", [this] { LoadRewardedAd(); });
}

BannerPosition Ads_Murrel::MapPosition(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return BannerPosition::TopCenter;
    case AdPosition::Bottom:
      return BannerPosition::BottomCenter;
    case AdPosition::TopLeft:
      return BannerPosition::TopLeft;
    case AdPosition::TopRight:
      return BannerPosition::TopRight;
    case AdPosition::BottomLeft:
      return BannerPosition::BottomLeft;
    case AdPosition::BottomRight:
      return BannerPosition::BottomRight;
    case AdPosition::Center:
      return BannerPosition::Centered;
  }
  return BannerPosition::TopCenter;
}

// Attempt 3 gives 2^3 = 8 s. Attempt 9 is cut to 6 and gives 64 s, so the wait stops growing while
// the counter goes on.
float Ads_Murrel::RetryDelaySeconds(int attempt) { return float(std::pow(2.0, std::min(6, attempt))); }

template <class E, class Fn>
void Ads_Murrel::_Listen(E& event, Fn fn) {
  auto id = event.subscribe(fn);
  // The event is held by reference and the id by value, so the event must outlive this list.
  _unsubscribe.push_back([&event, id] { event.unsubscribe(id); });
}

void Ads_Murrel::MY_Init(std::string bannerID_ANDROID, std::string, AdPosition positionBanner,
                         std::string interstitialID_ANDROID, std::string, std::string rewardedID_ANDROID, std::string) {
  // A null _sdk means MY_Init has not run. The readiness queries then answer false, and the show
  // and hide calls do nothing.
  _sdk = &hp::ads::mediation::Sdk::get();
  _sdk->setSdkKey(sdkKey);
  // Subscribed before the initialisation: an SDK that is ready already says so inside the call.
  _Listen(_sdk->onSdkInitializedEvent, [this](const hp::ads::mediation::SdkConfiguration&) { _isLoaded = true; });
  _sdk->initializeSdk();
  // The ids can be stored after the SDK was started, because the ready handler only sets a flag
  // and the routine that uses them starts last.
  _interstitialID = std::move(interstitialID_ANDROID);
  _bannerID = std::move(bannerID_ANDROID);
  _rewardedID = std::move(rewardedID_ANDROID);
  _bannerPosition = MapPosition(positionBanner);
  startRoutine("_Init", _Init());
}

void Ads_Murrel::onDestroy() {
  // The handlers capture a bare `this`, and the SDK's events live on after this component. A
  // handler left subscribed would run on a destroyed object.
  for (auto& off : _unsubscribe) off();
  _unsubscribe.clear();
}

hp::Routine Ads_Murrel::_Init() {
  while (!_isLoaded) co_await hp::NextFrame{};
  Init_Banner();
  Init_Interstitial();
  Init_Rewarded();
}

void Ads_Murrel::Init_Banner() { _sdk->createBanner(_bannerID, _bannerPosition); }

// The SDK's events are process-wide and every one of them is taken as being about this adapter's ad.
void Ads_Murrel::Init_Interstitial() {
  auto& e = _sdk->Interstitial;
  _Listen(e.onAdLoadedEvent, [this](const std::string&, const AdInfo&) { retryAttempt = 0; });
  _Listen(e.onAdLoadFailedEvent, [this](const std::string&, const ErrorInfo&) {
    // Raised before the wait is worked out, so the first failure waits 2 s and the second 4 s. A
    // successful load sets it back to 0.
    ++retryAttempt;
    invoke("LoadInterstitial", RetryDelaySeconds(retryAttempt));
  });
  _Listen(e.onAdDisplayedEvent,
          [this](const std::string&, const AdInfo&) { onFullScreen.invoke(AdShowEvent::Opened); });
  _Listen(e.onAdDisplayFailedEvent, [this](const std::string&, const ErrorInfo&, const AdInfo&) {
    // The load is requested before the listeners are told, so they run with the next request
    // already made.
    LoadInterstitial();
    onFullScreen.invoke(AdShowEvent::FailedToShow);
  });
  _Listen(e.onAdHiddenEvent, [this](const std::string&, const AdInfo&) {
    LoadInterstitial();
    onFullScreen.invoke(AdShowEvent::Closed);
  });
  // Last, so that an answer given inside the call already finds its handlers.
  LoadInterstitial();
}

void Ads_Murrel::Init_Rewarded() {
  auto& e = _sdk->Rewarded;
  _Listen(e.onAdLoadedEvent, [this](const std::string&, const AdInfo&) { retryAttempt2 = 0; });
  _Listen(e.onAdLoadFailedEvent, [this](const std::string&, const ErrorInfo&) {
    // Rewarded loads count their failures apart, so trouble with one format does not lengthen the
    // wait of the other.
    ++retryAttempt2;
    invoke("LoadRewardedAd", RetryDelaySeconds(retryAttempt2));
  });
  _Listen(e.onAdDisplayFailedEvent, [this](const std::string&, const ErrorInfo&, const AdInfo&) {
    // An ad that was never displayed must not pay, so its action goes before anything else can
    // run.
    _rewardedAction = nullptr;
    LoadRewardedAd();
    onFullScreen.invoke(AdShowEvent::FailedToShow);
  });
  _Listen(e.onAdDisplayedEvent,
          [this](const std::string&, const AdInfo&) { onFullScreen.invoke(AdShowEvent::Opened); });
  // The reward action outlives the hiding: some networks report the reward after it.
  _Listen(e.onAdHiddenEvent, [this](const std::string&, const AdInfo&) {
    LoadRewardedAd();
    onFullScreen.invoke(AdShowEvent::Closed);
  });
  // Paid once: the action is taken out, so a later (or repeated) reward event pays nothing.
  _Listen(e.onAdReceivedRewardEvent, [this](const std::string&, const hp::ads::mediation::Reward&, const AdInfo&) {
    // The member is empty before the action runs, so an action that asks for another rewarded show
    // can store a new one without losing it.
    if (auto action = std::exchange(_rewardedAction, nullptr)) action();
  });
  LoadRewardedAd();
}

void Ads_Murrel::LoadInterstitial() { _sdk->loadInterstitial(_interstitialID); }
void Ads_Murrel::LoadRewardedAd() { _sdk->loadRewardedAd(_rewardedID); }

bool Ads_Murrel::MY_IsInterstitialReady() const { return _sdk && _sdk->isInterstitialReady(_interstitialID); }

void Ads_Murrel::MY_ShowInterstitial() {
  if (MY_IsInterstitialReady()) _sdk->showInterstitial(_interstitialID);
}

bool Ads_Murrel::MY_IsRewardedReady() const { return _sdk && _sdk->isRewardedAdReady(_rewardedID); }

void Ads_Murrel::MY_RewardedShow(Action rewardAction) {
  if (!MY_IsRewardedReady()) return;
  // Stored before the show, so a reward reported inside the call finds it. It also replaces an
  // action left over from an ad closed without a reward.
  _rewardedAction = std::move(rewardAction);
  _sdk->showRewardedAd(_rewardedID);
}

void Ads_Murrel::MY_ShowBanner() {
  if (_sdk) _sdk->showBanner(_bannerID);
}

void Ads_Murrel::MY_HideBanner() {
  if (_sdk) _sdk->hideBanner(_bannerID);
}

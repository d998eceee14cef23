/*
 * Takes one app-open ad at a time from load to end. LoadAd's callback attaches the handlers and
 * stores the ad, and ShowAdIfAvailable pauses the game, sets a deadline and shows it. Dismissal,
 * failure to present and a missed deadline all end in _Done, which clears the state, releases the
 * pause and loads the next ad. The callbacks hold a checked reference to the component, since they
 * can come after it has gone.
 */
#include "game/ads/AppOpenAdManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"
#include "game/ads/AdsController.h"

using namespace hp::ads::mobile;

void AppOpenAdManager::awake() {
  _appStateId =
      AppStateEventNotifier::appStateChanged().subscribe([self = hp::Ref<AppOpenAdManager>(this)](AppState s) {
        if (self) self->OnAppStateChanged(s);
      });
}

void AppOpenAdManager::start() { LoadAd(); }

// A network that never answers must not leave the game frozen under its ad.
void AppOpenAdManager::update() {
  // Measured in unscaled time, because the game is paused while the ad is up and scaled time would
  // not reach the deadline.
  if (!isShowingAd || engine().time().unscaledTime <= _deadline) return;
  hp::log::warning(std::string("AppOpenAdManager: the app-open ad did not ") + (_presented ? "close" : "open") +
                   " in time; the game goes on");
  _Done();
}

void AppOpenAdManager::onDestroy() { AppStateEventNotifier::appStateChanged().unsubscribe(_appStateId); }

void AppOpenAdManager::LoadAd() {
  auto* controller = AdsController::This();
  if (!controller) {
    hp::log::warning("AppOpenAdManager: no ad controller to give the app-open ad unit id; no app-open ads");
    return;
  }
  hp::Vec2 screen = engine().system<hp::ui::UiSystem>().screenSize();
  // A square screen counts as landscape; 1080 by 1920 gives portrait.
  auto orientation = screen.x >= screen.y ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
  AppOpenAd::load(
      controller->launchId_ANDROID_KESTRA, orientation, AdRequest::Builder().build(),
      [self = hp::Ref<AppOpenAdManager>(this)](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
        if (!self) return;
        if (error) {
          hp::log::info("Failed to load the ad. (reason: " + error->message + ")");
          return;
        }
        // Handlers go on before the ad is stored, so no ad can be shown without them. This must
        // also precede the move, which empties `loaded`.
        self->_Attach(*loaded);
        self->ad = std::move(loaded);
      });
}

// Once per ad, when it arrives: a second show request never adds a second set of handlers.
void AppOpenAdManager::_Attach(AppOpenAd& loaded) {
  // Wraps a member function so that it runs only while the component exists. The generic arguments
  // let one wrapper serve handlers with and without a parameter.
  auto guard = [self = hp::Ref<AppOpenAdManager>(this)](auto fn) {
    return [self, fn](auto&&... args) {
      if (self) (self.get()->*fn)(args...);
    };
  };
  loaded.onAdDidDismissFullScreenContent.subscribe(guard(&AppOpenAdManager::HandleAdDidDismissFullScreenContent));
  loaded.onAdFailedToPresentFullScreenContent.subscribe(
      guard(&AppOpenAdManager::HandleAdFailedToPresentFullScreenContent));
  loaded.onAdDidPresentFullScreenContent.subscribe(guard(&AppOpenAdManager::HandleAdDidPresentFullScreenContent));
  loaded.onAdDidRecordImpression.subscribe(guard(&AppOpenAdManager::HandleAdDidRecordImpression));
  loaded.onPaidEvent.subscribe(guard(&AppOpenAdManager::HandlePaidEvent));
}

void AppOpenAdManager::ShowAdIfAvailable() {
  if (!IsAdAvailable() || isShowingAd) return;
  // Another full-screen ad is up or on its way: this one waits for the next moment.
  auto* controller = AdsController::This();
  if (!controller || controller->MY_IsShowingAd()) return;
  // All the state is set before show(), because a handler may run inside that call. Were the pause
  // taken afterwards, a failure reported there would release nothing and the game would then stay
  // paused.
  isShowingAd = true;
  _presented = false;
  _deadline = engine().time().unscaledTime + controller->openTimeoutSeconds;
  // Copied now, so that the handler for the opened ad does not need the controller.
  _showSeconds = controller->showTimeoutSeconds;
  _pause.hold(engine());
  ad->show();
}

void AppOpenAdManager::_Done() {
  // The old ad is dropped before LoadAd runs; dropped afterwards, it could take with it a new ad
  // delivered inside that call.
  ad = nullptr;
  isShowingAd = false;
  _pause.release(engine());
  LoadAd();
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
  hp::log::info("Closed app open ad");
  _Done();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const AdError& error) {
  hp::log::info("Failed to present the ad (reason: " + error.message + ")");
  _Done();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() {
  hp::log::info("Displayed app open ad");
  isShowingAd = true;
  _presented = true;
  // The limit for opening becomes the limit for closing. With limits of 8 s and 60 s, a show
  // requested at 100 s must open by 108 s; if it opens at 103 s, it must close by 163 s.
  _deadline = engine().time().unscaledTime + _showSeconds;
}

void AppOpenAdManager::HandleAdDidRecordImpression() { hp::log::info("Recorded ad impression"); }

void AppOpenAdManager::HandlePaidEvent(const AdValue& value) {
  hp::log::info("Received paid event. (currency: " + value.currencyCode +
                ", value: " + std::to_string(value.valueMicros));
}

void AppOpenAdManager::OnAppStateChanged(AppState state) {
  hp::log::info(std::string("App State changed to : ") + appStateName(state));
  // The other state is only logged. A return to the foreground with an ad still up is stopped by
  // the isShowingAd check.
  if (state == AppState::Foreground) ShowAdIfAvailable();
}

/*
 * Keeps a banner, an interstitial and a rewarded video loaded, replacing each with a new object
 * after it closes or fails to load. MY_Init stores the ids, then one method per format builds the
 * ad, subscribes the handlers and starts the load. A successful load resets that format's retry
 * delay; a failed one schedules the same method again through retryLater. Full-screen ads report
 * their progress through onFullScreen, while the action given with a show waits in a member until
 * its event takes it. The banner follows a per-scene rule, and the Ads_Murrel banner stands in for
 * it after a failed load.
 */
#include "game/ads/Ads_Kestra.h"

#include "engine/core/engine.h"
#include "game/ads/AdsController.h"
#include "game/ads/Ads_Murrel.h"

using namespace hp::ads::mobile;

namespace {

// A handler on an ad object's event that is dropped once the adapter is gone.
template <class... A>
auto handler(Ads_Kestra* self, void (Ads_Kestra::*fn)(A...)) {
  // The argument types are deduced from the method, so the same helper serves events that carry an
  // error or a reward and events that carry nothing.
  return [ref = hp::Ref<Ads_Kestra>(self), fn](A... args) {
    if (ref) (ref.get()->*fn)(args...);
  };
}

AdRequest newRequest() { return AdRequest::Builder().build(); }

}  // namespace

void Ads_Kestra::MY_Init(bool isUseBanner, std::string bannerId_ANDROID, std::string bannerId_IPHONE,
                         AdPosition positionBanner, std::vector<bool> isShowBannerList,
                         std::string interstitialId_ANDROID, std::string interstitialId_IPHONE,
                         std::string rewardedVideoId_ANDROID, std::string rewardedVideoId_IPHONE) {
  _Init(isUseBanner, std::move(bannerId_ANDROID), std::move(bannerId_IPHONE), positionBanner,
        std::move(isShowBannerList), std::move(interstitialId_ANDROID), std::move(interstitialId_IPHONE),
        std::move(rewardedVideoId_ANDROID), std::move(rewardedVideoId_IPHONE));
}

void Ads_Kestra::_Init(bool isUseBanner, std::string bannerId_ANDROID, std::string bannerId_IPHONE,
                       AdPosition positionBanner, std::vector<bool> isShowBannerList,
                       std::string interstitialId_ANDROID, std::string interstitialId_IPHONE,
                       std::string rewardedVideoId_ANDROID, std::string rewardedVideoId_IPHONE) {
  _sceneLoadedId = engine().scenes().sceneLoaded.subscribe([ref = hp::Ref<Ads_Kestra>(this)](const hp::SceneInfo&) {
    if (ref) ref->_SceneLoaded();
  });
  _isUseBanner = isUseBanner;
  _bannerId_ANDROID = std::move(bannerId_ANDROID);
  _bannerId_IPHONE = std::move(bannerId_IPHONE);
  _positionBanner = positionBanner;
  _isShowBannerList = std::move(isShowBannerList);
  _interstitialId_ANDROID = std::move(interstitialId_ANDROID);
  _interstitialId_IPHONE = std::move(interstitialId_IPHONE);
  _rewardedVideoId_ANDROID = std::move(rewardedVideoId_ANDROID);
  _rewardedVideoId_IPHONE = std::move(rewardedVideoId_IPHONE);
  // The ids and the banner list must be stored by now: these calls build their ads from them at
  // once, and a load that fails inside the call already asks which scenes show the banner.
  _InitBanner();
  _InitInterstitial();
  _InitRewardedVideo();
}

void Ads_Kestra::onDestroy() {
  engine().scenes().sceneLoaded.unsubscribe(_sceneLoadedId);
  // The pointer is null when banners are switched off or MY_Init never ran.
  if (_banner) _banner->destroy();
}

// Handlers go on before the load: a network that is down answers inside the load call.
void Ads_Kestra::_InitBanner() {
  if (!_isUseBanner) return;
  // This runs again after a close or a failed load, so the previous view is destroyed before a new
  // one takes its place.
  if (_banner) _banner->destroy();
  _banner = std::make_shared<BannerView>(_bannerId_ANDROID, AdSize::banner(), _positionBanner);
  _banner->onAdLoaded.subscribe(handler(this, &Ads_Kestra::_BannerLoaded));
  _banner->onAdFailedToLoad.subscribe(handler(this, &Ads_Kestra::_BanneFailedToLoad));
  _banner->onAdClosed.subscribe(handler(this, &Ads_Kestra::_BannerClosed));
  _banner->loadAd(newRequest());
}

void Ads_Kestra::_InitInterstitial() {
  // Each load gets a new ad object. Subscriptions belong to the object, so all of them are made
  // again here.
  _interstitial = std::make_shared<InterstitialAd>(_interstitialId_ANDROID);
  _interstitial->onAdLoaded.subscribe(handler(this, &Ads_Kestra::_InterstitialLoaded));
  _interstitial->onAdOpening.subscribe(handler(this, &Ads_Kestra::_InterstitialOpening));
  _interstitial->onAdFailedToLoad.subscribe(handler(this, &Ads_Kestra::_InterstitialFailedToLoad));
  _interstitial->onAdClosed.subscribe(handler(this, &Ads_Kestra::_InterstitialClosed));
  _interstitial->loadAd(newRequest());
}

void Ads_Kestra::_InitRewardedVideo() {
  _rewardedVideo = std::make_shared<RewardedAd>(_rewardedVideoId_ANDROID);
  _rewardedVideo->onAdLoaded.subscribe(handler(this, &Ads_Kestra::_RewardVideoLoaded));
  _rewardedVideo->onAdFailedToLoad.subscribe(handler(this, &Ads_Kestra::_RewardVideoFailedToLoad));
  _rewardedVideo->onAdOpening.subscribe(handler(this, &Ads_Kestra::_RewardVideoOpening));
  _rewardedVideo->onAdFailedToShow.subscribe(handler(this, &Ads_Kestra::_HandleRewardedAdFailedToShow));
  _rewardedVideo->onUserEarnedReward.subscribe(handler(this, &Ads_Kestra::_RewardVideoRewarded));
  _rewardedVideo->onAdClosed.subscribe(handler(this, &Ads_Kestra::_RewardVideoClosed));
  _rewardedVideo->loadAd(newRequest());
}

// Before MY_Init the pointer is null and the answer is simply no.
bool Ads_Kestra::MY_IsInterstitialReady() const { return _interstitial && _interstitial->isLoaded(); }
bool Ads_Kestra::MY_IsRewardedReady() const { return _rewardedVideo && _rewardedVideo->isLoaded(); }

void Ads_Kestra::MY_ShowInterstitial() { MY_ShowInterstitial(nullptr); }

void Ads_Kestra::MY_ShowInterstitial(Action actionInterstitial) {
  if (!MY_IsInterstitialReady()) return;
  // Stored before show, so the action is in place even if the close comes during that call. A
  // plain interstitial passes null here, which also clears an action left from an earlier show. A
  // refused show returns above and leaves the stored one untouched.
  _actionInterstitial = std::move(actionInterstitial);
  _interstitial->show();
}

void Ads_Kestra::MY_RewardedShow(Action actionRewarded) {
  if (!MY_IsRewardedReady()) return;
  // Replaces whatever an earlier video left behind, so a reward reported from now on runs the
  // action of this show.
  _actionRewarded = std::move(actionRewarded);
  _rewardedVideo->show();
}

void Ads_Kestra::MY_ShowBanner() {
  if (_banner) _banner->show();
}

void Ads_Kestra::MY_HideBanner() {
  if (_banner) _banner->hide();
}

// ---- banner per scene ----

void Ads_Kestra::_SceneLoaded() {
  if (_isUseBanner) _ShowBanner();
}

// A scene beyond the end of the list shows the banner.
bool Ads_Kestra::_SceneShowsBanner() const {
  int i = engine().scenes().activeScene().buildIndex;
  // With the list {true, false}, build index 1 hides the banner, while 0 and 2 show it. A negative
  // index shows it too, and the range check keeps it from reaching the list.
  return !(i >= 0 && i < int(_isShowBannerList.size()) && !_isShowBannerList[i]);
}

// The mediation banner follows the same rule: it stands in only where this banner would show.
void Ads_Kestra::_ShowBanner() {
  bool shows = _SceneShowsBanner();
  if (shows)
    MY_ShowBanner();
  else
    MY_HideBanner();
  // The flag is true only between a failed load and the next successful one, so at other times
  // this call hides the other banner.
  _MediationBanner(shows && _isMediationBannerStandIn);
}

void Ads_Kestra::_MediationBanner(bool show) {
  auto* controller = AdsController::This();
  if (!controller || !controller->adsMurrel) return;
  if (show)
    controller->adsMurrel->MY_ShowBanner();
  else
    controller->adsMurrel->MY_HideBanner();
}

// ---- events ----

void Ads_Kestra::_BannerLoaded() {
  if (!_isUseBanner) return;
  _bannerRetry.reset();
  _isMediationBannerStandIn = false;
  _MediationBanner(false);
  if (_SceneShowsBanner())
    MY_ShowBanner();
  else
    MY_HideBanner();
}

void Ads_Kestra::_BanneFailedToLoad(const AdError& error) {
  if (!_isUseBanner) return;
  _isMediationBannerStandIn = true;
  _MediationBanner(_SceneShowsBanner());
  // Each format has its own routine name and delay, so a failing banner neither replaces a waiting
  // interstitial retry nor lengthens its wait.
  retryLater(*this, "RetryBanner", "the banner (" + error.message + ")", _bannerRetry, [this] { _InitBanner(); });
}

void Ads_Kestra::_BannerClosed() {
  if (_isUseBanner) _InitBanner();
}

void Ads_Kestra::_InterstitialLoaded() { _interstitialRetry.reset(); }

void Ads_Kestra::_InterstitialOpening() { onFullScreen.invoke(AdShowEvent::Opened); }

// A failed load is not the shown ad closing: the after-close action waits for that close alone.
void Ads_Kestra::_InterstitialFailedToLoad(const AdError& error) {
  retryLater(*this, "RetryInterstitial", "the interstitial (" + error.message + ")", _interstitialRetry,
             [this] { _InitInterstitial(); });
}

void Ads_Kestra::_InterstitialClosed() {
  // The next load starts first, so it is under way before any listener reacts to the close. The
  // action is taken out of the member before it runs and cannot run again at a later close. It
  // also runs before Closed is sent, so a quit goes out ahead of the controller's own handling.
  _InitInterstitial();
  if (auto action = std::exchange(_actionInterstitial, nullptr)) action();
  onFullScreen.invoke(AdShowEvent::Closed);
}

void Ads_Kestra::_RewardVideoLoaded() { _rewardedRetry.reset(); }

void Ads_Kestra::_RewardVideoFailedToLoad(const AdError& error) {
  retryLater(*this, "RetryRewarded", "the rewarded video (" + error.message + ")", _rewardedRetry,
             [this] { _InitRewardedVideo(); });
}

// Lets the controller exchange its opening deadline for the longer one that waits for the close.
void Ads_Kestra::_RewardVideoOpening() { onFullScreen.invoke(AdShowEvent::Opened); }

// The video stays loaded for a later try; the reward handed over with this show is dropped.
void Ads_Kestra::_HandleRewardedAdFailedToShow(const AdError& error) {
  // Cleared before the event goes out, since the controller may start another request in answer to
  // it. FailedToShow then makes the controller lift the pause it took for this video.
  _actionRewarded = nullptr;
  onFullScreen.invoke(AdShowEvent::FailedToShow);
}

void Ads_Kestra::_RewardVideoRewarded(const Reward&) {
  // Emptying the member first means a second report for the same video finds nothing to run.
  if (auto action = std::exchange(_actionRewarded, nullptr)) action();
}

// The reward action outlives the close: some networks report the reward after it. A video closed
// before its end reports none, and the next show replaces the action.
void Ads_Kestra::_RewardVideoClosed() {
  // Loading starts before Closed is sent, so an action the controller runs in answer finds the
  // next video already requested, though perhaps not ready yet.
  _InitRewardedVideo();
  onFullScreen.invoke(AdShowEvent::Closed);
}

/*
 * Plays out load and show calls as outcomes drawn from the run's dice, then reports them as
 * events. In the full-screen base class, requestLoad and requestShow move one state from Idle
 * through Loading, Loaded and Showing to Used, and the derived classes turn its hooks into their
 * own events. A banner keeps flags instead and mirrors them to the stage through refresh. Queued
 * work holds weak pointers and checks state again when it runs, because the object may have gone
 * or changed meanwhile.
 */
#include "platform/ads/mobile_ads.h"

#include "platform/ads/ad_networks.h"

namespace hp::ads::mobile {
namespace {

struct MobileNetwork {
  explicit MobileNetwork(AdNetworks& h) : hub(h), dice(h, kNetworkName) {}
  AdNetworks& hub;
  Dice dice;
  Event<AppState> appStateChanged;
};

MobileNetwork& network(AdNetworks& hub) { return hub.network<MobileNetwork>(); }

double lengthOf(const AdLengths& l, AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return l.interstitial;
    case AdFormat::Rewarded:
      return l.rewarded;
    case AdFormat::AppOpen:
      return l.appOpen;
  }
  return l.interstitial;
}

// Decides one load: `answer` gets no error for a fill. `withdraw` takes a rewarded video back.
void decideLoad(MobileNetwork& net, const std::string& adUnitId, bool rewarded,
                std::function<void(std::optional<AdError>)> answer, std::function<void()> withdraw = {}) {
  // An empty id never reaches the dice, and its answer still goes through the queue.
  if (adUnitId.empty()) {
    net.hub.later(0, [answer] { answer(AdError{1, "Invalid request: the ad unit id is empty"}); });
    return;
  }
  // For a load that did not fill, atOnce picks the error: true gives code 2, false gives code 3.
  net.hub.decideLoad(net.dice, rewarded, [answer](bool filled, bool atOnce) {
    if (filled)
      answer(std::nullopt);
    else
      answer(atOnce ? AdError{2, "Network error: no connection"} : AdError{3, "No fill"});
  }, std::move(withdraw));
}

// The cast needs both enums to number their places alike. A number out of range, such as -1,
// becomes Top.
ScreenSpot spotOf(AdPosition p) {
  int i = int(p);
  return i >= 0 && i <= int(ScreenSpot::Center) ? ScreenSpot(i) : ScreenSpot::Top;
}

}  // namespace

const char* appStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

// ---- full-screen formats ----

FullScreenAd::FullScreenAd(std::string adUnitId, AdFormat format)
    : hub_(AdNetworks::current()), adUnitId_(std::move(adUnitId)), format_(format) {}

void FullScreenAd::requestLoad(bool holdUntilAnswered) {
  if (state_ == State::Loading || state_ == State::Loaded || state_ == State::Showing) return;
  // Set before decideLoad, which may answer inside the call when the network is down. Set
  // afterwards, it would overwrite Idle with Loading and block later loads.
  state_ = State::Loading;
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  // AppOpenAd::load keeps no pointer of its own, so without this one the ad would die before its
  // answer.
  std::shared_ptr<FullScreenAd> held = holdUntilAnswered ? shared_from_this() : nullptr;
  auto answer = [weak, held](std::optional<AdError> error) {
    auto self = weak.lock();
    if (!self) return;
    // The state changes before the hook runs, so a handler can call show or load again straight
    // away.
    self->state_ = error ? State::Idle : State::Loaded;
    self->loadAnswered(error);
  };
  auto withdraw = [weak] {
    auto self = weak.lock();
    // Only an ad still waiting to be shown can be withdrawn. Its owner then sees a load failure
    // after the earlier loaded event.
    if (!self || self->state_ != State::Loaded) return;
    self->state_ = State::Idle;
    self->loadAnswered(AdError{3, "No fill: the ad is no longer available"});
  };
  decideLoad(network(hub_), adUnitId_, format_ == AdFormat::Rewarded, answer, withdraw);
}

void FullScreenAd::requestShow() {
  if (state_ != State::Loaded) return;
  auto& net = network(hub_);
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  net.hub.later(0, [&net, weak] {
    auto self = weak.lock();
    // Two quick show calls queue this twice; once the first has opened the ad, the second stops
    // here. A withdrawal in between stops it too.
    if (!self || self->state_ != State::Loaded) return;
    AdNetworks& hub = net.hub;
    bool broken = net.dice.showFails();
    auto onEnd = [&hub, weak](bool completed) {
      // Queued, so that even an end reported from inside present sets Used after Showing is set
      // below.
      hub.later(0, [weak, completed] {
        if (auto s = weak.lock()) {
          s->state_ = State::Used;
          s->ended(completed);
        }
      });
    };
    // A broken show never touches the stage. Either failure leaves the state at Loaded, so show
    // can be tried again.
    if (broken || !hub.stage().present(kNetworkName, self->format_, hub.now(),
                                       lengthOf(hub.settings().lengths, self->format_), onEnd)) {
      self->showFailed(broken ? AdError{4, "The ad could not be shown"}
                              : AdError{5, "Another full-screen ad is showing"});
      return;
    }
    self->state_ = State::Showing;
    self->opened();
  });
}

void InterstitialAd::loadAnswered(const std::optional<AdError>& error) {
  if (error)
    onAdFailedToLoad.invoke(*error);
  else
    onAdLoaded.invoke();
}

void RewardedAd::loadAnswered(const std::optional<AdError>& error) {
  if (error)
    onAdFailedToLoad.invoke(*error);
  else
    onAdLoaded.invoke();
}

void RewardedAd::ended(bool completed) {
  Dice& dice = network(hub()).dice;
  // An unfinished ad draws no dice and only closes. A finished one gives reward then close, or
  // close then reward; rewardTwice repeats the reward right after the first.
  bool afterClose = completed && dice.rewardAfterClose();
  if (afterClose) onAdClosed.invoke();
  if (completed) {
    Reward reward{"reward", 1};
    onUserEarnedReward.invoke(reward);
    if (dice.rewardTwice()) onUserEarnedReward.invoke(reward);
  }
  if (!afterClose) onAdClosed.invoke();
}

void AppOpenAd::load(const std::string& adUnitId, ScreenOrientation, const AdRequest&, LoadCallback callback) {
  std::make_shared<AppOpenAd>(adUnitId, std::move(callback))->requestLoad(true);
}

void AppOpenAd::loadAnswered(const std::optional<AdError>& error) {
  // Emptied before the call, so the callback runs at most once and whatever it captured is
  // released afterwards. It must keep the pointer it gets, or the ad is gone.
  auto callback = std::exchange(callback_, {});
  if (!callback) return;
  if (error)
    callback(nullptr, error);
  else
    callback(std::static_pointer_cast<AppOpenAd>(shared_from_this()), std::nullopt);
}

void AppOpenAd::opened() {
  onAdDidPresentFullScreenContent.invoke();
  onAdDidRecordImpression.invoke();
  // 1200 millionths of a dollar, that is 0.0012 USD.
  onPaidEvent.invoke(AdValue{"USD", 1200});
}

// ---- banner ----

BannerView::BannerView(std::string adUnitId, AdSize, AdPosition position)
    : hub_(AdNetworks::current()), adUnitId_(std::move(adUnitId)) {
  // The stage entry goes with the view (destroy, destructor), so the tap never outlives it.
  stageId_ = hub_.stage().addBanner(kNetworkName, spotOf(position), [this] {
    AdNetworks& hub = hub_;
    // Taken at the tap, not in the constructor, where no shared pointer owns the view yet.
    std::weak_ptr<BannerView> weak = weak_from_this();
    hub.later(0, [weak] {
      if (auto s = weak.lock(); s && !s->destroyed_) s->onAdOpening.invoke();
    });
    hub.later(1, [weak] {
      if (auto s = weak.lock(); s && !s->destroyed_) s->onAdClosed.invoke();
    });
  });
}

BannerView::~BannerView() { destroy(); }

void BannerView::loadAd(const AdRequest&) {
  if (destroyed_ || loading_) return;
  loading_ = true;
  std::weak_ptr<BannerView> weak = weak_from_this();
  decideLoad(network(hub_), adUnitId_, false, [weak](std::optional<AdError> error) {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    self->loading_ = false;
    // A failed reload leaves loaded_ as it was, so a banner loaded earlier stays on screen.
    if (error) {
      self->onAdFailedToLoad.invoke(*error);
      return;
    }
    self->loaded_ = true;
    self->refresh();
    self->onAdLoaded.invoke();
  });
}

void BannerView::show() {
  shown_ = true;
  refresh();
}

void BannerView::hide() {
  shown_ = false;
  refresh();
}

void BannerView::destroy() {
  if (destroyed_) return;
  // The flag lets the destructor follow an explicit destroy without removing the entry twice.
  destroyed_ = true;
  hub_.stage().removeBanner(stageId_);
}

bool BannerView::visible() const {
  for (auto& b : hub_.stage().banners())
    if (b.id == stageId_) return b.visible;
  return false;
}

void BannerView::refresh() {
  // Calling show before the load only records the wish; the banner appears once both flags are
  // true.
  if (!destroyed_) hub_.stage().setBannerVisible(stageId_, loaded_ && shown_);
}

// ---- application state ----

Event<AppState>& AppStateEventNotifier::appStateChanged() { return network(AdNetworks::current()).appStateChanged; }

// Subscribers register through AdNetworks::current(), so they hear this only when that is the
// given engine's hub.
void reportAppState(Engine& engine, AppState state) {
  network(engine.system<AdNetworks>()).appStateChanged.invoke(state);
}

}  // namespace hp::ads::mobile

#pragma once
// A simulated mobile ads SDK: banner views, interstitials, rewarded ads and app-open ads, and the
// application-state notifier. Ad objects live in shared pointers: the SDK answers only objects that
// are still held, so a dropped ad object gets no further events. Every answer comes on a later frame
// (fill, latency and failures from the run's profile), except a failed load when the profile says
// the network is down: then the load call itself reports it, as offline SDKs do.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "platform/ads/ad_stage.h"

namespace hp::ads {
class AdNetworks;
}

namespace hp::ads::mobile {

inline constexpr const char* kNetworkName = "mobile ads";

// Nothing is added to a request: no targeting, no extras.
struct AdRequest {
  class Builder {
   public:
    AdRequest build() const { return {}; }
  };
};

struct AdError {
  int code = 0;
  std::string message;
};

// The SDK's banner position; the numbers are what the game stores.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
  int width = 320, height = 50;  // density-independent points
  static AdSize banner() { return {320, 50}; }
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdValue {
  std::string currencyCode;
  long long valueMicros = 0;
};

enum class ScreenOrientation { Portrait, Landscape };

enum class AppState { Background, Foreground };
const char* appStateName(AppState s);

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);  // off screen until loaded
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void loadAd(const AdRequest& request);
  // A loaded banner is on screen unless hidden; a new view starts shown.
  void show();
  void hide();
  void destroy();
  bool visible() const;

  Event<> onAdLoaded;
  Event<> onAdOpening;  // the player tapped it
  Event<const AdError&> onAdFailedToLoad;
  Event<> onAdClosed;  // the player came back from the tapped ad

 private:
  void refresh();
  AdNetworks& hub_;
  std::string adUnitId_;
  int stageId_ = 0;
  bool loading_ = false, loaded_ = false, shown_ = true, destroyed_ = false;
};

// What the three full-screen formats share: one load, one show, answers on later frames.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;
  // Loaded and not shown yet. An ad object is shown once; a show that fails leaves it loaded.
  bool isLoaded() const { return state_ == State::Loaded; }

 protected:
  FullScreenAd(std::string adUnitId, AdFormat format);  // of the engine of this run
  // The SDK holds an object it was asked to load only when told to (the app-open ad, which the
  // caller gets in the load's answer); others are answered only while their owner holds them.
  void requestLoad(bool holdUntilAnswered = false);
  void requestShow();
  AdNetworks& hub() const { return hub_; }
  virtual void loadAnswered(const std::optional<AdError>& error) = 0;
  virtual void showFailed(const AdError& error) = 0;
  virtual void opened() = 0;
  virtual void ended(bool completed) = 0;

 private:
  enum class State { Idle, Loading, Loaded, Showing, Used };
  AdNetworks& hub_;
  std::string adUnitId_;
  AdFormat format_;
  State state_ = State::Idle;
};

class InterstitialAd : public FullScreenAd {
 public:
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), AdFormat::Interstitial) {}
  void loadAd(const AdRequest&) { requestLoad(); }
  // Shows a loaded ad. This format has no show-failure event: a show that fails reports nothing.
  void show() { requestShow(); }

  Event<> onAdLoaded;
  Event<> onAdOpening;
  Event<const AdError&> onAdFailedToLoad;
  Event<> onAdClosed;

 private:
  void loadAnswered(const std::optional<AdError>& error) override;
  void showFailed(const AdError&) override {}
  void opened() override { onAdOpening.invoke(); }
  void ended(bool) override { onAdClosed.invoke(); }
};

class RewardedAd : public FullScreenAd {
 public:
  explicit RewardedAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), AdFormat::Rewarded) {}
  void loadAd(const AdRequest&) { requestLoad(); }
  // Shows a loaded ad. Only an ad that ran its whole length earns the reward, reported before the
  // close, or after it when the profile says so.
  void show() { requestShow(); }

  Event<> onAdLoaded;
  Event<const AdError&> onAdFailedToLoad;
  Event<> onAdOpening;
  Event<const AdError&> onAdFailedToShow;
  Event<const Reward&> onUserEarnedReward;
  Event<> onAdClosed;

 private:
  void loadAnswered(const std::optional<AdError>& error) override;
  void showFailed(const AdError& error) override { onAdFailedToShow.invoke(error); }
  void opened() override { onAdOpening.invoke(); }
  void ended(bool completed) override;
};

class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
  // Loads an app-open ad; the callback gets the ad, or the error and no ad.
  static void load(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                   LoadCallback callback);
  void show() { requestShow(); }

  Event<> onAdDidDismissFullScreenContent;
  Event<const AdError&> onAdFailedToPresentFullScreenContent;
  Event<> onAdDidPresentFullScreenContent;
  Event<> onAdDidRecordImpression;
  Event<const AdValue&> onPaidEvent;

  AppOpenAd(std::string adUnitId, LoadCallback callback)
      : FullScreenAd(std::move(adUnitId), AdFormat::AppOpen), callback_(std::move(callback)) {}

 private:
  void loadAnswered(const std::optional<AdError>& error) override;
  void showFailed(const AdError& error) override { onAdFailedToPresentFullScreenContent.invoke(error); }
  void opened() override;
  void ended(bool) override { onAdDidDismissFullScreenContent.invoke(); }
  LoadCallback callback_;
};

// Process-wide: the application going to the background and coming back to the foreground.
class AppStateEventNotifier {
 public:
  static Event<AppState>& appStateChanged();
};

// The platform's report that the application went to the background or came back (on desktop: the
// window was minimised or restored). Delivered to the notifier's subscribers at once.
void reportAppState(Engine& engine, AppState state);

}  // namespace hp::ads::mobile

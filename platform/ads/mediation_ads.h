#pragma once
// A simulated ad mediation SDK: one process-wide SDK (per engine) that is given a key, initialised,
// and then serves a banner, interstitials and rewarded ads by ad unit id, reporting through
// process-wide events that carry the ad unit id. The key is checked and never written anywhere.
// Answers come on later frames; a load on a network that is down fails inside the call.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "platform/ads/ad_networks.h"

namespace hp::ads::mediation {

inline constexpr const char* kNetworkName = "mediation";

enum class BannerPosition { TopCenter, BottomCenter, TopLeft, TopRight, BottomLeft, BottomRight, Centered };

struct SdkConfiguration {
  std::string countryCode;
};
struct AdInfo {
  std::string adUnitId;
  std::string networkName;
};
struct ErrorInfo {
  int code = 0;
  std::string message;
};
struct Reward {
  std::string label;
  int amount = 0;
};

// 86 characters, each a letter, a digit, '_' or '-'.
bool isValidSdkKey(std::string_view key);

class Sdk {
 public:
  explicit Sdk(AdNetworks& hub);
  // The SDK of the engine of this run.
  static Sdk& get() { return AdNetworks::current().network<Sdk>(); }

  void setSdkKey(const std::string& key);
  // Starts the initialisation; onSdkInitializedEvent fires once it is complete (at once when it
  // already is). Without a valid key it never completes.
  void initializeSdk();
  bool isInitialized() const { return initialised_; }
  Event<const SdkConfiguration&> onSdkInitializedEvent;

  // A banner starts hidden and shows once loaded and asked to show.
  void createBanner(const std::string& adUnitId, BannerPosition position);
  void showBanner(const std::string& adUnitId);
  void hideBanner(const std::string& adUnitId);

  void loadInterstitial(const std::string& adUnitId);
  bool isInterstitialReady(const std::string& adUnitId) const;
  void showInterstitial(const std::string& adUnitId, const std::string& placement = {},
                        const std::string& customData = {});
  void loadRewardedAd(const std::string& adUnitId);
  bool isRewardedAdReady(const std::string& adUnitId) const;
  void showRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                      const std::string& customData = {});

  struct InterstitialEvents {
    Event<const std::string&, const AdInfo&> onAdLoadedEvent;
    Event<const std::string&, const ErrorInfo&> onAdLoadFailedEvent;
    Event<const std::string&, const AdInfo&> onAdDisplayedEvent;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> onAdDisplayFailedEvent;
    Event<const std::string&, const AdInfo&> onAdClickedEvent;
    Event<const std::string&, const AdInfo&> onAdHiddenEvent;
  } Interstitial;
  struct RewardedEvents {
    Event<const std::string&, const AdInfo&> onAdLoadedEvent;
    Event<const std::string&, const ErrorInfo&> onAdLoadFailedEvent;
    Event<const std::string&, const AdInfo&> onAdDisplayedEvent;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> onAdDisplayFailedEvent;
    Event<const std::string&, const AdInfo&> onAdClickedEvent;
    Event<const std::string&, const AdInfo&> onAdHiddenEvent;
    Event<const std::string&, const Reward&, const AdInfo&> onAdReceivedRewardEvent;
  } Rewarded;

 private:
  struct Unit {
    bool loading = false;
    bool ready = false;
  };
  struct BannerUnit {
    int stageId = 0;
    bool loaded = false;
    bool shown = false;
  };
  template <class Events>
  void load(std::map<std::string, Unit>& units, const std::string& adUnitId, Events& events);
  template <class Events>
  void show(std::map<std::string, Unit>& units, const std::string& adUnitId, AdFormat format, Events& events);
  void tryInitialising();
  void loadBanner(const std::string& adUnitId);
  void refreshBanner(const BannerUnit& b);

  AdNetworks& hub_;
  Dice dice_;
  bool keyValid_ = false;
  bool initialising_ = false;
  bool initialised_ = false;
  std::map<std::string, Unit> interstitials_, rewarded_;
  std::map<std::string, BannerUnit> banners_;
};

}  // namespace hp::ads::mediation

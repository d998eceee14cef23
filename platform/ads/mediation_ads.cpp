/*
 * Serves interstitials, rewarded ads and banners by ad unit id and reports through shared events.
 * One pair of templates, load and show, does the work for the two full-screen kinds; the caller
 * picks the kind by passing its map of units and its set of events. A filled load marks the unit
 * ready, and a show or a withdrawn offer uses that up. Banners go another way: creating one starts
 * its load, which is asked again after an unfilled answer, and visibility follows from two flags.
 */
#include "platform/ads/mediation_ads.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace hp::ads::mediation {
namespace {

constexpr double kBannerRetrySeconds = 10;  // a banner that got no ad asks again by itself

ScreenSpot spotOf(BannerPosition p) {
  switch (p) {
    case BannerPosition::TopCenter:
      return ScreenSpot::Top;
    case BannerPosition::BottomCenter:
      return ScreenSpot::Bottom;
    case BannerPosition::TopLeft:
      return ScreenSpot::TopLeft;
    case BannerPosition::TopRight:
      return ScreenSpot::TopRight;
    case BannerPosition::BottomLeft:
      return ScreenSpot::BottomLeft;
    case BannerPosition::BottomRight:
      return ScreenSpot::BottomRight;
    case BannerPosition::Centered:
      return ScreenSpot::Center;
  }
  return ScreenSpot::Top;
}

AdInfo infoFor(const std::string& adUnitId) { return {adUnitId, kNetworkName}; }

double lengthOf(const AdLengths& l, AdFormat f) { return f == AdFormat::Rewarded ? l.rewarded : l.interstitial; }

}  // namespace

bool isValidSdkKey(std::string_view key) {
  return key.size() == 86 && std::all_of(key.begin(), key.end(),
                                         [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; });
}

Sdk::Sdk(AdNetworks& hub) : hub_(hub), dice_(hub, kNetworkName) {}

void Sdk::setSdkKey(const std::string& key) {
  keyValid_ = isValidSdkKey(key);
  if (!keyValid_)
    log::error("mediation: the SDK key is not valid (86 letters, digits, '_' or '-'): no ads from this SDK");
}

void Sdk::initializeSdk() {
  if (initialised_) {
    onSdkInitializedEvent.invoke(SdkConfiguration{"US"});
    return;
  }
  // No event comes from this call itself: without a valid key nothing starts, so setSdkKey must
  // come first, and an attempt already under way fires the event when it succeeds.
  if (!keyValid_ || initialising_) return;
  initialising_ = true;
  tryInitialising();
}

// A failed attempt is the SDK's own business: it tries again until it succeeds.
void Sdk::tryInitialising() {
  // Each attempt draws a new delay and a new outcome. initialising_ stays true between attempts,
  // so a second initializeSdk starts no second chain.
  hub_.later(dice_.latency(), [this] {
    if (dice_.initFails()) {
      tryInitialising();
      return;
    }
    initialising_ = false;
    initialised_ = true;
    onSdkInitializedEvent.invoke(SdkConfiguration{"US"});
  });
}

template <class Events>
void Sdk::load(std::map<std::string, Unit>& units, const std::string& adUnitId, Events& events) {
  Unit& unit = units[adUnitId];
  if (unit.loading || unit.ready) return;
  if (!initialised_ || adUnitId.empty()) {
    // An empty id is reported as such even before initialisation. Neither failure sets loading, so
    // the unit can be loaded again.
    ErrorInfo why =
        adUnitId.empty() ? ErrorInfo{-5603, "Invalid ad unit id"} : ErrorInfo{-5601, "The SDK is not initialised"};
    hub_.later(0, [&events, adUnitId, why] { events.onAdLoadFailedEvent.invoke(adUnitId, why); });
    return;
  }
  // Set before decideLoad, because a network that is down answers inside that call; set
  // afterwards, it would undo the answer and block later loads of the unit.
  unit.loading = true;
  auto answer = [&units, &events, adUnitId](bool filled, bool atOnce) {
    Unit& u = units[adUnitId];
    // Both flags are settled before the event fires, so a handler may call load again at once.
    u.loading = false;
    u.ready = filled;
    if (filled)
      events.onAdLoadedEvent.invoke(adUnitId, infoFor(adUnitId));
    else
      events.onAdLoadFailedEvent.invoke(adUnitId,
                                        atOnce ? ErrorInfo{-1009, "No connection"} : ErrorInfo{204, "No fill"});
  };
  auto withdraw = [&units, &events, adUnitId] {
    Unit& u = units[adUnitId];
    if (!u.ready) return;
    u.ready = false;
    events.onAdLoadFailedEvent.invoke(adUnitId, ErrorInfo{204, "No fill: the ad is no longer available"});
  };
  // The address of the map tells the kind: only rewarded_ counts as rewarded video.
  hub_.decideLoad(dice_, &units == &rewarded_, answer, withdraw);
}

template <class Events>
void Sdk::show(std::map<std::string, Unit>& units, const std::string& adUnitId, AdFormat format, Events& events) {
  hub_.later(0, [this, &units, &events, adUnitId, format] {
    auto failed = [&](ErrorInfo why) { events.onAdDisplayFailedEvent.invoke(adUnitId, why, infoFor(adUnitId)); };
    Unit& unit = units[adUnitId];
    if (!unit.ready) return failed({-24, "The ad is not ready"});
    // Used up before the outcome is known, so a unit whose display fails must be loaded again.
    unit.ready = false;
    bool broken = dice_.showFails();
    auto onEnd = [this, &events, adUnitId](bool completed) {
      hub_.later(0, [this, &events, adUnitId, completed] {
        // Only RewardedEvents has this member; for interstitials the branch drops out at compile
        // time and the hidden event alone is sent.
        if constexpr (requires { events.onAdReceivedRewardEvent; }) {
          auto reward = [&] {
            Reward coins{"coins", 1};
            events.onAdReceivedRewardEvent.invoke(adUnitId, coins, infoFor(adUnitId));
            if (dice_.rewardTwice()) events.onAdReceivedRewardEvent.invoke(adUnitId, coins, infoFor(adUnitId));
          };
          // An ad closed early earns nothing and draws no dice. A reward may come before or after
          // the hidden event, so a handler of the latter cannot take a missing reward as final.
          bool afterClose = completed && dice_.rewardAfterClose();
          if (completed && !afterClose) reward();
          events.onAdHiddenEvent.invoke(adUnitId, infoFor(adUnitId));
          if (afterClose) reward();
        } else {
          events.onAdHiddenEvent.invoke(adUnitId, infoFor(adUnitId));
        }
      });
    };
    auto onTap = [this, &events, adUnitId] {
      hub_.later(0, [&events, adUnitId] { events.onAdClickedEvent.invoke(adUnitId, infoFor(adUnitId)); });
    };
    if (broken || !hub_.stage().present(kNetworkName, format, hub_.now(), lengthOf(hub_.settings().lengths, format),
                                        onEnd, onTap))
      return failed({-23, broken ? "The ad failed to display" : "Another full-screen ad is showing"});
    events.onAdDisplayedEvent.invoke(adUnitId, infoFor(adUnitId));
  });
}

void Sdk::loadInterstitial(const std::string& adUnitId) { load(interstitials_, adUnitId, Interstitial); }

bool Sdk::isInterstitialReady(const std::string& adUnitId) const {
  auto it = interstitials_.find(adUnitId);
  return it != interstitials_.end() && it->second.ready;
}

void Sdk::showInterstitial(const std::string& adUnitId, const std::string&, const std::string&) {
  show(interstitials_, adUnitId, AdFormat::Interstitial, Interstitial);
}

void Sdk::loadRewardedAd(const std::string& adUnitId) { load(rewarded_, adUnitId, Rewarded); }

bool Sdk::isRewardedAdReady(const std::string& adUnitId) const {
  auto it = rewarded_.find(adUnitId);
  return it != rewarded_.end() && it->second.ready;
}

void Sdk::showRewardedAd(const std::string& adUnitId, const std::string&, const std::string&) {
  show(rewarded_, adUnitId, AdFormat::Rewarded, Rewarded);
}

void Sdk::createBanner(const std::string& adUnitId, BannerPosition position) {
  if (banners_.count(adUnitId)) return;
  // The entry must exist before loadBanner, whose answer looks it up. The empty callback makes the
  // stage ignore taps on this banner.
  banners_[adUnitId].stageId = hub_.stage().addBanner(kNetworkName, spotOf(position), {});
  loadBanner(adUnitId);
}

void Sdk::loadBanner(const std::string& adUnitId) {
  hub_.decideLoad(dice_, false, [this, adUnitId](bool filled, bool) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end()) return;
    if (!filled) {
      // An answer without an ad at second 20 leads to a new request at 30, answered after its own
      // latency.
      hub_.later(kBannerRetrySeconds, [this, adUnitId] { loadBanner(adUnitId); });
      return;
    }
    it->second.loaded = true;
    refreshBanner(it->second);
  });
}

void Sdk::showBanner(const std::string& adUnitId) {
  if (auto it = banners_.find(adUnitId); it != banners_.end()) {
    it->second.shown = true;
    refreshBanner(it->second);
  }
}

void Sdk::hideBanner(const std::string& adUnitId) {
  if (auto it = banners_.find(adUnitId); it != banners_.end()) {
    it->second.shown = false;
    refreshBanner(it->second);
  }
}

// A banner asked to show before its load is answered stays hidden, with shown true and loaded
// false; the filled answer calls here again and it appears.
void Sdk::refreshBanner(const BannerUnit& b) { hub_.stage().setBannerVisible(b.stageId, b.loaded && b.shown); }

}  // namespace hp::ads::mediation

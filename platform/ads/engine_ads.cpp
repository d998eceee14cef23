/*
 * Takes listeners through initialisation, load and show, in that order, and answers them mostly
 * through callbacks queued on the hub. The queued answers hold the listener's life flag and check
 * it first, so forget silences those already under way. The ready flag in placements_ links the
 * last two steps: a filled load sets it, and a show or a withdrawn offer clears it. What happens
 * to the ad on the stage is passed on to the show listener on a later frame.
 */
#include "platform/ads/engine_ads.h"

#include <algorithm>
#include <cctype>

namespace hp::ads::engine_ads {
namespace {

bool isPlacement(const std::string& id) {
  return std::any_of(std::begin(kPlacements), std::end(kPlacements), [&](const char* p) { return id == p; });
}

// all_of holds for an empty string, hence the separate test; the cast keeps isdigit defined for
// characters with a negative value.
bool isGameId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit((unsigned char)c); });
}

// Searching back from position 0 tests the prefix alone: "Rewarded_iOS" is Rewarded,
// "Interstitial_iOS" is not.
AdFormat formatOf(const std::string& placementId) {
  return placementId.rfind("Rewarded", 0) == 0 ? AdFormat::Rewarded : AdFormat::Interstitial;
}

}  // namespace

const char* errorName(InitializationError e) {
  switch (e) {
    case InitializationError::Unknown:
      return "UNKNOWN";
    case InitializationError::InternalError:
      return "INTERNAL_ERROR";
    case InitializationError::InvalidArgument:
      return "INVALID_ARGUMENT";
  }
  return "UNKNOWN";
}

const char* errorName(LoadError e) {
  switch (e) {
    case LoadError::Unknown:
      return "UNKNOWN";
    case LoadError::InitializeFailed:
      return "INITIALIZE_FAILED";
    case LoadError::InternalError:
      return "INTERNAL_ERROR";
    case LoadError::InvalidArgument:
      return "INVALID_ARGUMENT";
    case LoadError::NoFill:
      return "NO_FILL";
  }
  return "UNKNOWN";
}

const char* errorName(ShowError e) {
  switch (e) {
    case ShowError::Unknown:
      return "UNKNOWN";
    case ShowError::NotInitialized:
      return "NOT_INITIALIZED";
    case ShowError::NotReady:
      return "NOT_READY";
    case ShowError::VideoPlayerError:
      return "VIDEO_PLAYER_ERROR";
    case ShowError::AlreadyShowing:
      return "ALREADY_SHOWING";
  }
  return "UNKNOWN";
}

Service::Service(AdNetworks& hub) : hub_(hub), dice_(hub, kNetworkName) {}

std::shared_ptr<bool> Service::life(const void* listener) {
  // One flag serves all pending answers of an address. After forget the next call makes a new
  // flag, so a new object at the same address gets none of the old one's answers.
  auto& flag = lives_[listener];
  if (!flag) flag = std::make_shared<bool>(true);
  return flag;
}

void Service::forget(const void* listener) {
  auto it = lives_.find(listener);
  if (it == lives_.end()) return;
  *it->second = false;
  lives_.erase(it);
}

void Service::initialize(const std::string& gameId, bool, InitializationListener* listener) {
  // The cast to void gives the most-derived address, so an object that implements several listener
  // interfaces has one flag, the one forget looks up.
  auto alive = life(dynamic_cast<const void*>(listener));
  // Once initialised, a repeat call is answered as complete whatever its game id; the id matters
  // only before that.
  if (initialised_ || !isGameId(gameId)) {
    bool bad = !initialised_;
    hub_.later(0, [alive, listener, bad] {
      if (!*alive) return;
      if (bad)
        listener->onInitializationFailed(InitializationError::InvalidArgument, "The game id is not valid");
      else
        listener->onInitializationComplete();
    });
    return;
  }
  bool failed = dice_.initFails();
  if (failed && dice_.failsAtOnce()) {
    listener->onInitializationFailed(InitializationError::InternalError, "No connection to the ads service");
    return;
  }
  hub_.later(dice_.latency(), [this, failed, alive, listener] { answerInit(failed, alive, listener); });
}

void Service::answerInit(bool failed, std::shared_ptr<bool> alive, InitializationListener* listener) {
  // Set before the flag check: the service is initialised even if the listener that asked has
  // gone.
  if (!failed) initialised_ = true;
  if (!*alive) return;
  if (failed)
    listener->onInitializationFailed(InitializationError::InternalError, "The ads service did not answer");
  else
    listener->onInitializationComplete();
}

void Service::load(const std::string& placementId, LoadListener* listener) {
  auto alive = life(dynamic_cast<const void*>(listener));
  if (!initialised_ || !isPlacement(placementId)) {
    LoadError why = initialised_ ? LoadError::InvalidArgument : LoadError::InitializeFailed;
    std::string message = initialised_ ? "No placement of that name" : "The ads service is not initialised";
    hub_.later(0, [alive, listener, placementId, why, message] {
      if (*alive) listener->onAdsFailedToLoad(placementId, why, message);
    });
    return;
  }
  Placement& p = placements_[placementId];
  p.loading = true;
  auto answer = [this, alive, listener, placementId](bool filled, bool atOnce) {
    Placement& q = placements_[placementId];
    q.loading = false;
    q.ready = filled;
    if (!*alive) return;
    if (filled)
      listener->onAdsAdLoaded(placementId);
    else if (atOnce)
      listener->onAdsFailedToLoad(placementId, LoadError::InternalError, "No connection to the ads service");
    else
      listener->onAdsFailedToLoad(placementId, LoadError::NoFill, "No ad to show for this placement");
  };
  auto withdraw = [this, alive, listener, placementId] {
    Placement& q = placements_[placementId];
    // An ad already shown has cleared ready, so nothing is reported for it when the offer ends.
    if (!q.ready) return;
    q.ready = false;
    if (*alive) listener->onAdsFailedToLoad(placementId, LoadError::NoFill, "The ad is no longer available");
  };
  hub_.decideLoad(dice_, formatOf(placementId) == AdFormat::Rewarded, answer, withdraw);
}

void Service::show(const std::string& placementId, ShowListener* listener) {
  auto alive = life(dynamic_cast<const void*>(listener));
  hub_.later(0, [this, alive, listener, placementId] {
    if (!*alive) return;
    Placement& p = placements_[placementId];
    auto failed = [&](ShowError e, const char* message) { listener->onAdsShowFailure(placementId, e, message); };
    if (!initialised_) return failed(ShowError::NotInitialized, "The ads service is not initialised");
    if (!p.ready) return failed(ShowError::NotReady, "The placement is not ready");
    // The ad is used up here, whatever follows: a failed show needs a new load, and a second show
    // queued for the placement gets NotReady.
    p.ready = false;
    // A broken show either fails to start or breaks off a third of the way in.
    bool broken = dice_.showFails();
    bool breaksOff = broken && dice_.coin();
    AdFormat format = formatOf(placementId);
    double seconds =
        format == AdFormat::Rewarded ? hub_.settings().lengths.rewarded : hub_.settings().lengths.interstitial;
    auto onEnd = [this, alive, listener, placementId, breaksOff](bool completed) {
      auto state = completed   ? ShowCompletionState::Completed
                   : breaksOff ? ShowCompletionState::Error
                               : ShowCompletionState::Skipped;
      hub_.later(0, [alive, listener, placementId, state] {
        if (*alive) listener->onAdsShowComplete(placementId, state);
      });
    };
    auto onTap = [this, alive, listener, placementId] {
      hub_.later(0, [alive, listener, placementId] {
        if (*alive) listener->onAdsShowClick(placementId);
      });
    };
    bool failsToStart = broken && !breaksOff;
    // present is skipped when the show fails to start, so a false from it means that the stage was
    // taken.
    if (failsToStart || !hub_.stage().present(kNetworkName, format, hub_.now(), seconds, onEnd, onTap))
      return failsToStart ? failed(ShowError::VideoPlayerError, "The video could not be played")
                          : failed(ShowError::AlreadyShowing, "Another full-screen ad is showing");
    if (breaksOff) {
      // The start time tells this show from a later one. A 15-second ad breaks off after 5; if the
      // player closed it at 2 and another went up at 4, the start times differ and the new ad
      // stays.
      double startedAt = hub_.stage().showing()->startedAt;
      hub_.later(seconds / 3, [this, startedAt] {
        auto& shown = hub_.stage().showing();
        if (shown && shown->network == kNetworkName && shown->startedAt == startedAt) hub_.stage().close();
      });
    }
    // Reported in this same callback, while taps and the end wait for a later frame, so the start
    // comes first.
    listener->onAdsShowStart(placementId);
  });
}

}  // namespace hp::ads::engine_ads

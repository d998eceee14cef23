/*
 * Decides by chance how an ad network answers a load and delivers most answers on a later frame.
 * Dice draws the outcomes from a network's profile; decideLoad() turns them into an immediate
 * answer, a delayed one or none. Delayed calls wait in pending_ until afterUpdate() runs them.
 * Rewarded videos that load on request also depend on offerVideos(), which restarts parked loads
 * or withdraws filled ones.
 */
#include "platform/ads/ad_networks.h"

#include <algorithm>
#include <utility>

namespace hp::ads {
namespace {

// FNV-1a: the same network name gives the same generator on every platform.
std::uint64_t nameHash(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

// Mixing the name into the seed gives each network its own repeatable sequence. The generator's
// seed reads hub_ and network_, so both must be initialised before rng_.
Dice::Dice(const AdNetworks& hub, std::string network)
    : hub_(hub), network_(std::move(network)), rng_(hub.settings().seed * 0x9E3779B97F4A7C15ull ^ nameHash(network_)) {}

const FillProfile& Dice::profile() const { return hub_.settings().profileOf(network_); }

// Rates of 0 or less and 1 or more settle the matter without a draw, so they do not advance the
// network's sequence.
bool Dice::chance(double rate) {
  if (rate <= 0) return false;
  if (rate >= 1) return true;
  return rng_.value() < rate;
}

bool Dice::fills(bool rewarded) { return chance(rewarded ? profile().rewardedFillRate : profile().fillRate); }
bool Dice::failsAtOnce() { return chance(profile().syncFailRate); }
bool Dice::showFails() { return chance(profile().showFailRate); }
bool Dice::initFails() { return chance(profile().initFailRate); }
bool Dice::rewardTwice() { return chance(profile().duplicateRewardRate); }
bool Dice::rewardAfterClose() { return chance(profile().rewardAfterCloseRate); }
bool Dice::coin() { return chance(0.5); }
double Dice::latency() { return rng_.range(float(profile().latencyMin), float(profile().latencyMax)); }

void AdNetworks::later(double seconds, std::function<void()> fn) {
  // A negative delay counts as 0, and the frame number keeps even a zero delay from running in the
  // frame that asked.
  pending_.push_back(Pending{now() + std::max(0.0, seconds), engine_.time().frameCount, nextOrder_++, std::move(fn)});
}

void AdNetworks::decideLoad(Dice& dice, bool rewarded, LoadAnswer answer, std::function<void()> withdraw) {
  bool onAsk = rewarded && dice.videosOnAsk();
  if (onAsk && !videosOffered_) {
    waitingForOffer_.push_back({&dice, std::move(answer), std::move(withdraw)});
    return;
  }
  bool fill = dice.fills(rewarded);
  if (!fill && dice.failsAtOnce()) {
    answer(false, true);
    return;
  }
  // This load gets no answer at all, neither success nor failure.
  if (!fill && dice.holdsUnfilled()) return;
  // The dice is captured by reference and must outlive the pending call.
  later(dice.latency(), [this, &dice, onAsk, fill, answer = std::move(answer), withdraw = std::move(withdraw)] {
    if (onAsk && !videosOffered_) {  // the player left before the answer came
      waitingForOffer_.push_back({&dice, answer, withdraw});
      return;
    }
    // Listed before answering, so that an offerVideos(false) made from inside the answer withdraws
    // this video too.
    if (onAsk && fill && withdraw) offered_.push_back(withdraw);
    answer(fill, false);
  });
}

void AdNetworks::offerVideos(bool offered) {
  if (offered == videosOffered_) return;
  // Set before the loops, because decideLoad() reads it and would park the same loads again.
  videosOffered_ = offered;
  if (offered) {
    // The list is emptied first, since a restarted load may be parked again while this loop runs.
    for (auto& a : std::exchange(waitingForOffer_, {})) decideLoad(*a.dice, true, a.answer, a.withdraw);
  } else {
    for (auto& withdraw : std::exchange(offered_, {})) withdraw();
  }
}

void AdNetworks::afterUpdate(float) {
  stage_.tick(now());
  double t = now();
  std::int64_t frame = engine_.time().frameCount;
  std::vector<Pending> due;
  auto keep = std::stable_partition(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return !(p.due <= t && p.frame < frame); });
  // Due calls leave pending_ before they run, because a call to later() from one of them may
  // reallocate that vector.
  std::move(keep, pending_.end(), std::back_inserter(due));
  pending_.erase(keep, pending_.end());
  // Earliest due time first; equal times run in the order they were asked for.
  std::sort(due.begin(), due.end(),
            [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  // Answers may ask for more; those wait for a later frame.
  for (auto& p : due) p.fn();
}

}  // namespace hp::ads

#pragma once
// How the simulated ad networks behave: how often a load gets an ad, how long answers take, and how
// they fail. One profile serves the three networks of a run (data/ads.toml, or --ads PROFILE).
#include <cstdint>
#include <map>
#include <string>

namespace hp::ads {

struct FillProfile {
  std::string name;
  double fillRate = 1;      // share of loads of interstitials, banners and app-open ads that get an ad [Limit: 0..1]
  double rewardedFillRate = 1;  // share of loads of rewarded videos that get one [Limit: 0..1]
  // Rewarded videos are loaded only while the player is where videos are offered (the coin shop),
  // and a video not shown by the time the player leaves is taken back.
  bool videosOnAsk = false;
  // A load that gets nothing is never answered, as a network without demand keeps the request open,
  // so nobody retries it.
  bool holdsUnfilled = false;
  double latencyMin = 0.5;  // unscaled seconds from a load (or an initialisation) to its answer [Limit: >= 0]
  double latencyMax = 1.5;  // [Limit: >= latencyMin]
  double syncFailRate = 0;  // share of failed loads answered inside the load call, as offline SDKs do [Limit: 0..1]
  double showFailRate = 0;  // share of shows of a loaded ad that fail [Limit: 0..1]
  double initFailRate = 0;  // share of SDK initialisations that fail; 1: they never succeed [Limit: 0..1]
  double duplicateRewardRate = 0;  // share of earned rewards reported twice [Limit: 0..1]
  // Share of earned rewards reported after the close, as some networks do [Limit: 0..1].
  double rewardAfterCloseRate = 0;
};

// How long a shown ad runs, unscaled seconds, when nobody closes it.
struct AdLengths {
  double interstitial = 5;  // [Limit: > 0]
  double rewarded = 15;     // [Limit: > 0]
  double appOpen = 4;       // [Limit: > 0]
};

struct NetworkSettings {
  FillProfile profile;
  AdLengths lengths;
  std::uint64_t seed = 1;  // the run's seed: the same seed gives the same fills and failures
  // A network that behaves otherwise, by its name ("mediation"): one network down, the others up.
  std::map<std::string, FillProfile> overrides;

  const FillProfile& profileOf(const std::string& network) const {
    auto it = overrides.find(network);
    return it == overrides.end() ? profile : it->second;
  }
};

}  // namespace hp::ads

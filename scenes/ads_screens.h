#pragma once
// The ad controller with its adapters and screens, from data/ads.toml: the persistent root
// "AdsController" on a canvas above every other (banners, the pause and ads-not-loaded panels, the
// start-up loading strip, and the full-screen house ad on top).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/ads/AdsController.h"
#include "platform/ads/fill_profile.h"

namespace hp::scenes {

inline constexpr int kAdsSortOrder = 1000;

// The profiles a run can be given by name.
inline const char* const kAdsProfiles[] = {"desktop", "always", "never", "flaky", "slow", "refusing"};

struct AdsData {
  struct Kestra {
    std::string appOpenAndroid, appOpenIphone, bannerAndroid, bannerIphone, interstitialAndroid, interstitialIphone,
        rewardedAndroid, rewardedIphone;
  } kestra;
  struct Murrel {
    std::string sdkKey, bannerAndroid, bannerIphone, interstitialAndroid, interstitialIphone, rewardedAndroid,
        rewardedIphone;
  } murrel;
  std::string plexaGameIdAndroid, plexaGameIdIphone;
  bool useBanner = true;
  ads::mobile::AdPosition bannerPosition = ads::mobile::AdPosition::Top;
  std::vector<bool> bannerInScene;  // by build index
  float repeaterFirst = 180, repeaterEvery = 180;
  float openTimeout = 5, showTimeout = 90;
  ads::AdLengths lengths;
  std::string profile;  // the one a run gets unless it names another
  std::map<std::string, ads::FillProfile> profiles;
};

// Reads data/ads.toml. Throws DataError (file:line:column) for a missing, mistyped or out-of-range
// value; the message never repeats the SDK key.
AdsData loadAds(const std::filesystem::path& dataRoot);

// How the networks behave in this run: the profile named, or the data's own when `profile` is empty.
// Throws DataError for a profile the data does not have.
ads::NetworkSettings adsSettings(const AdsData& data, const std::string& profile, std::uint64_t seed);

// Builds the persistent ad controller in the active scene. A second one removes itself.
AdsController& buildAds(Engine& e, const AdsData& data);

}  // namespace hp::scenes

// data/ads.toml: a broken file stops with one line naming the file, line and column and what is
// wrong, never the SDK key itself; --ads names one of its profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "scenes/ads_screens.h"
#include "scenes/data_error.h"
#include "tests/support/temp_dir.h"

namespace {

// An unreadable file yields an empty string, which then fails the test at its search for the row's
// text rather than here.
std::string realFile() {
  std::ifstream in(HP_SOURCE_DIR "/data/ads.toml");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One row is one edit to a copy of the real file: the first occurrence of `find` becomes
// `replace`. The text in `find` must therefore occur first at the intended place, and rewording
// the data file can break a row.
struct BadData {
  const char* name;
  const char* find;
  const char* replace;
  int column;         // of the value at fault on the line of `find`; 0: a missing value, reported at 1:1
  const char* error;  // what follows the place
};

class AdsData : public ::testing::TestWithParam<BadData> {};

TEST_P(AdsData, BrokenFileNamesTheLineAndTheProblem) {
  const BadData& c = GetParam();
  std::string text = realFile();
  auto at = text.find(c.find);
  ASSERT_NE(at, std::string::npos) << c.find;
  text.replace(at, std::string(c.find).size(), c.replace);
  int line = 1 + int(std::count(text.begin(), text.begin() + at, '\n'));
  std::string place = c.column ? std::to_string(line) + ":" + std::to_string(c.column) : "1:1";
  hp::test::TempDir dir;
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the load reads it.
  std::ofstream(dir / "ads.toml") << text;
  try {
    hp::scenes::loadAds(dir.path());
    FAIL() << "loaded";
  } catch (const hp::DataError& e) {
    std::string what = e.what();
    EXPECT_EQ(what, (dir / "ads.toml").string() + ":" + place + ": " + c.error);
    EXPECT_EQ(what.find(hp::scenes::loadAds(HP_SOURCE_DIR "/data").murrel.sdkKey.substr(0, 12)), std::string::npos);
  }
}

// Columns count from the start of the line, even when `find` begins in the middle of it: in
// "position = 7" eleven characters precede the value, giving 12. Renaming the slow profile's
// header leaves its values under another name, so the first one looked for is reported missing at
// 1:1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsData,
    ::testing::Values(
        BadData{"ShortKey", "sdk_key = \"inmpv", "sdk_key = \"", 11,
                "'murrel.sdk_key' is not a mediation SDK key (86 letters, digits, '_' or '-')"},
        BadData{"MissingId", "rewarded_iphone = \"kestra-app/3340918825/rewarded-ios\"\n", "", 0,
                "missing value 'kestra.rewarded_iphone'"},
        BadData{"GameIdNotDigits", "game_id_android = \"5127843\"", "game_id_android = \"51a7843\"", 19,
                "'plexa.game_id_android' must be digits"},
        BadData{"PositionOutOfRange", "position = 0", "position = 7", 12, "'banners.position' must be from 0 to 6, not 7"},
        BadData{"SceneListOfNumbers", "[false, false, true, false, true]", "[0, 1]", 19,
                "'banners.shown_in_scenes' must be a list of true and false"},
        BadData{"RepeatEveryZero", "every_s = 180", "every_s = 0", 11, "'repeater.every_s' must be from 1 to 86400, not 0"},
        BadData{"RateAboveOne", "fill_rate = 0.6", "fill_rate = 1.5", 13,
                "'profiles.flaky.fill_rate' must be from 0 to 1, not 1.5"},
        BadData{"LatencyMaxBelowMin", "latency_max_s = 20.0", "latency_max_s = 2.0", 17,
                "'profiles.slow.latency_max_s' must be from 8 to 3600, not 2"},
        BadData{"UnknownDefault", "profile = \"desktop\"", "profile = \"sometimes\"", 11,
                "'profile' names no profile of this file"},
        BadData{"ProfileMissing", "[profiles.slow]", "[profiles.sluggish]", 0,
                "missing value 'profiles.slow.fill_rate'"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(AdsDataProfiles, ARunGetsTheNamedProfileOrTheFilesOwn) {
  auto data = hp::scenes::loadAds(HP_SOURCE_DIR "/data");
  // An empty name stands for no choice and falls back to the file's own `profile`.
  EXPECT_EQ(hp::scenes::adsSettings(data, "", 4).profile.name, data.profile);
  for (const char* name : hp::scenes::kAdsProfiles) {
    auto s = hp::scenes::adsSettings(data, name, 4);
    EXPECT_EQ(s.profile.name, name);
    EXPECT_EQ(s.seed, 4u);
  }
  // An unknown name must throw, not fall back to the default as the empty one does.
  EXPECT_THROW(hp::scenes::adsSettings(data, "sometimes", 4), hp::DataError);
}

}  // namespace

// data/gameservices.toml: every one of the game's achievements and leaderboards, nothing else, each
// with a unique id; a broken file is one line naming the file, the place and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "scenes/data_error.h"
#include "scenes/game_services.h"
#include "tests/support/temp_dir.h"

namespace {

// Reads the whole file in one go. If it cannot be opened the result is an empty string, which the
// broken-file test catches when its search text is not found.
std::string shipped() {
  std::ifstream in(HP_SOURCE_DIR "/data/gameservices.toml");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServicesCatalog, TheShippedFileListsEveryAchievementAndLeaderboardInTheGamesOrder) {
  auto c = hp::scenes::loadServicesCatalog(HP_SOURCE_DIR "/data");
  // The checks below index both lists by the controller's enumerators, so a wrong size must end
  // the test here, before an index can run past the end.
  ASSERT_EQ(c.achievements.size(), std::size_t(GameServices_Controller::kAchievementCount));
  ASSERT_EQ(c.leaderboards.size(), std::size_t(GameServices_Controller::kLeaderboardCount));
  EXPECT_EQ(c.achievements[GameServices_Controller::WIN_EASY].id, "gentle-reminder");
  EXPECT_EQ(c.achievements[GameServices_Controller::WIN_NIGHT_MODE].name, "Night Watch");
  const auto& easy = c.leaderboards[GameServices_Controller::TIME_EASY];
  EXPECT_EQ(easy.order, hp::gameservices::Order::LowerIsBetter);
  EXPECT_EQ(easy.format, hp::gameservices::ScoreFormat::Time);
  const auto& streak = c.leaderboards[GameServices_Controller::NUMBER_OF_DAILY_LAUNCHES];
  EXPECT_EQ(streak.order, hp::gameservices::Order::HigherIsBetter);
  EXPECT_EQ(streak.format, hp::gameservices::ScoreFormat::Count);
  for (const auto& a : c.achievements) EXPECT_FALSE(a.description.empty()) << a.id;
}

TEST(ServicesCatalog, ABrokenFileIsOneLineNamingThePlace) {
  struct Case {
    const char* name;
    const char* from;  // replaced in the shipped file
    const char* to;
    // Columns count from 1 and point at the value when a field is wrong: in id = "one-short" the
    // opening quote is column 6, in format = 3 the digit is column 10.
    int column;         // where on the replaced line the error points; 0: at the file's start
    const char* error;  // after "<file>:<line>:<column>: "; empty: any one line
  };
  const Case cases[] = {
      {"unknown achievement", "[achievements.Week_With_Us]", "[achievements.Week_With_You]", 1,
       "'achievements.Week_With_You' is not one of this game's achievements"},
      {"missing field", "name = \"Night Watch\"\n", "", 0, "missing value 'achievements.Win_Night_Mode.name'"},
      {"duplicate id", "id = \"heavy-backpack\"", "id = \"one-short\"", 6,
       "'achievements.Notebooks_5.id' must be a unique, non-empty id"},
      {"empty id", "id = \"night-watch\"", "id = \"\"", 6, "'achievements.Win_Night_Mode.id' must be a unique, non-empty id"},
      {"bad order", "order = \"higher\"", "order = \"most\"", 9,
       "'leaderboards.Number_Of_Launches.order' must be \"lower\" or \"higher\""},
      {"wrong type", "format = \"time\"", "format = 3", 10, "'leaderboards.BestTime_Easy.format' has the wrong type"},
      {"not TOML", "[leaderboards.BestTime_Easy]", "[leaderboards.BestTime_Easy", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = shipped();
    // Only the first match is replaced, so text that occurs more than once breaks the earliest
    // entry holding it, and the expected error must name that entry.
    auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    hp::test::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / "gameservices.toml") << text;
    std::string file = (dir / "gameservices.toml").string();
    try {
      hp::scenes::loadServicesCatalog(dir.path());
      ADD_FAILURE() << "no error";
    } catch (const hp::DataError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
      EXPECT_EQ(what.rfind(file + ":", 0), 0u) << what;
      // With no message given, the single line and the file prefix checked above are all that is
      // asserted.
      if (!*c.error) continue;
      // The replacement leaves everything before the match unchanged, so the offset still fits the
      // edited text. With 12 newlines before it the line is 13, and column 9 makes the place
      // "13:9".
      std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n'));
      std::string place = c.column ? line + ":" + std::to_string(c.column) : "1:1";
      EXPECT_EQ(what, file + ":" + place + ": " + c.error);
    }
  }
}

}  // namespace

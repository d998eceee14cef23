// data/tuning.toml: the shipped file loads; broken copies stop with the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scenes/data_error.h"
#include "scenes/game_scene.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the tuning loader against the real data file and against damaged copies of it. The
// shipped text is read raw, one line is replaced or blanked, and the result goes to a temporary
// tuning.toml that the loader must reject with a DataError. Because the copies start from the
// shipped text, the edited keys have to exist there in the form the searches expect.
std::string shipped() {
  std::ifstream in(HP_SOURCE_DIR "/data/tuning.toml");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ChaseTuning, TheShippedFileLoads) {
  auto t = hp::scenes::loadChaseTuning(HP_SOURCE_DIR "/data/tuning.toml");
  EXPECT_EQ(t.levelFile, "levels/school.txt");
  for (auto& table : t.delays) EXPECT_EQ(table.size(), 7u);
  EXPECT_EQ(t.teacherFreeze, "You is freezed");
  EXPECT_EQ(t.studentSlow, "Student is slowed");
}

// Each case replaces the whole line that sets `key`.
TEST(ChaseTuning, BrokenValuesNameTheirLine) {
  struct Case {
    const char* key;
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"easy", "easy = [2.0, 1.7, 1.4, 1.2, 1.05, 0.95]", "list of 7 numbers"},
      {"hard", "hard = [0, 2.2, 1.9, 1.6, 1.4, 1.25, 1.1]", "'delays.hard[0]' must be from 0.01 to 60, not 0"},
      {"speed", "speed = [2.4, -1, 3.2]", "'student.speed[1]' must be from 0 to 30, not -1"},
      {"timer", "timer = [[60, 40], [30, 50], [20, 40]]", "'mop.timer[0][1]' must be from 61 to 3600, not 40"},
      {"teacher_move_time", "teacher_move_time = \"fast\"", "must be a number"},
      {"vision_distance", "vision_distance = 10.5", "whole number"},
      {"distance_max", "distance_max = 3", "'hud.distance_max'"},
      {"avoidance", "avoidance = \"best\"", "'student.avoidance' must be none, low, medium, good or high, not 'best'"},
  };
  for (const Case& c : cases) {
    std::string text = shipped();
    // The newline in front and the " = " behind match a whole key, so "speed" cannot hit the tail
    // of a longer name.
    auto at = text.find(std::string("\n") + c.key + " = ");
    ASSERT_NE(at, std::string::npos) << c.key;
    ++at;
    int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
    // The old newline stays, so the line number just computed still holds.
    text.replace(at, text.find('\n', at) - at, c.line);
    hp::test::TempDir dir;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // loader opens it.
    std::ofstream(dir / "tuning.toml") << text;
    try {
      hp::scenes::loadChaseTuning(dir / "tuning.toml");
      ADD_FAILURE() << "loaded: " << c.line;
    } catch (const hp::DataError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("tuning.toml:" + std::to_string(line) + ":"), std::string::npos) << m;
      EXPECT_NE(m.find(c.says), std::string::npos) << m;
      EXPECT_EQ(m.find('\n'), std::string::npos) << m;
    }
  }
}

TEST(ChaseTuning, AMissingValueIsNamed) {
  std::string text = shipped();
  auto at = text.find("teacher_slow = ");
  text.erase(at, text.find('\n', at) - at);
  hp::test::TempDir dir;
  std::ofstream(dir / "tuning.toml") << text;
  EXPECT_THROW(
      {
        try {
          hp::scenes::loadChaseTuning(dir / "tuning.toml");
        } catch (const hp::DataError& e) {
          EXPECT_NE(std::string(e.what()).find("missing value 'texts.teacher_slow'"), std::string::npos) << e.what();
          // Thrown on so that EXPECT_THROW sees it; swallowed here, it would count as no
          // exception.
          throw;
        }
      },
      hp::DataError);
}

}  // namespace

// data/npc.toml: the shipped file loads, and a broken one stops with one line naming where and what.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "scenes/npc_builder.h"

namespace {

namespace fs = std::filesystem;

// HP_SOURCE_DIR has to be a string literal, since it is joined to the path at compile time; the
// test then finds the file from any working directory.
const fs::path kShipped = HP_SOURCE_DIR "/data/npc.toml";

// A file that can't be opened gives an empty string, which the broken-value test reports as a key
// not found.
std::string shipped() {
  std::ifstream in(kShipped);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(NpcTuning, TheShippedFileLoads) {
  hp::scenes::NpcTuning t = hp::scenes::loadNpcTuning(kShipped);
  EXPECT_GT(t.wandererSpeed, 0);
  EXPECT_GT(t.sodaShootTime, 0);
  EXPECT_GE(t.sodaShootPercent, 0);
  EXPECT_LE(t.sodaShootPercent, 100);
}

TEST(NpcTuning, ABrokenValueIsOneLineNamingTheFileLineAndKey) {
  struct Case {
    const char* edit;      // replaces the line that starts like it
    const char* expected;  // in the message
  };
  const Case cases[] = {
      {"shoot_percent = 150", "'soda.shoot_percent' must be from 0 to 100, not 150"},
      {"shoot_percent = 50.5", "'soda.shoot_percent' has the wrong type"},
      {"shoot_time = \"long\"", "'soda.shoot_time' has the wrong type"},
      {"zone = -1", "'soda.zone' must be from 0.1 to 50, not -1"},
      {"radius = 0", "'agents.radius' must be from 0.1 to 1.5, not 0"},
      {"avoidance = \"best\"", "'agents.avoidance' must be none, low, medium, good or high, not 'best'"},
  };
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("npc_tuning_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    std::string text = shipped();
    std::string key = std::string(c.edit).substr(0, std::string(c.edit).find(' '));
    // The newline before and the space after match a whole key at a line start. The first match
    // wins, so "zone" reaches soda.zone only while no earlier line starts with that key.
    std::size_t at = text.find("\n" + key + " ");
    ASSERT_NE(at, std::string::npos) << key;
    std::size_t end = text.find('\n', at + 1);
    // Both line breaks stay, so only this one line differs from the shipped text.
    text.replace(at + 1, end - at - 1, c.edit);
    const fs::path file = dir / "npc.toml";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(file) << text;
    try {
      hp::scenes::loadNpcTuning(file);
      ADD_FAILURE() << c.edit << " was accepted";
    } catch (const hp::DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
      // Searching back from position 0 can match only at the very start.
      EXPECT_EQ(what.rfind(file.string() + ":", 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
  // The radius is within its 0.1 to 1.5 range, so the throw must come from what the file leaves
  // out.
  const fs::path missing = dir / "missing.toml";
  std::ofstream(missing) << "[agents]\nradius = 0.4\n";
  EXPECT_THROW(hp::scenes::loadNpcTuning(missing), hp::DataError);
  fs::remove_all(dir);
}

}  // namespace

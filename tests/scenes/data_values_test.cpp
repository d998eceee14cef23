// Every number of every data file has a range the game can work with. A value outside it (zero where
// zero means "no limit", a negative one, one past 32 bits, an infinity, NaN, 1e308) stops start-up with
// one line naming the file, the line and column of the value, and its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "scenes/data_error.h"
#include "scenes/registry.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct BadValue {
  const char* file;     // in the data folder
  const char* section;  // the table holding the key; "" for the file's top
  const char* key;
  const char* value;    // replaces the key's value; <...> marks what the error points at
  const char* path;     // the value's name in the error
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << c.file << " " << c.path << " = " << c.value; }

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the case's value into the copy at `root`; returns "file:line:column: " of the marked part.
std::string plant(const fs::path& root, const BadValue& c) {
  const fs::path file = root / c.file;
  std::string text = readText(file);
  std::size_t from = *c.section ? text.find(std::string("\n[") + c.section + "]") : 0;
  std::size_t at = text.find(std::string("\n") + c.key + " = ", from);
  if (from == std::string::npos || at == std::string::npos) return "no line for " + std::string(c.key);
  ++at;
  std::size_t valueAt = text.find("= ", at) + 2;
  std::size_t end = std::min(text.find('\n', valueAt), text.find('#', valueAt));
  std::string value = c.value;
  std::size_t mark = value.find('<');
  value.erase(value.find('>'), 1);
  value.erase(mark, 1);
  text.replace(valueAt, end - valueAt, value + "\n");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
  int column = int(valueAt - at + mark) + 1;
  return file.string() + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// What registering the game with the data folder at `root` says; empty when it starts.
std::string startUp(const fs::path& root) {
  hp::Engine engine(hp::EnginePaths{root, {}}, hp::Prefs::inMemory(), 1);
  hp::scenes::GameSetup setup;
  setup.dateUrl = hp::test::LoopbackServer::closedPortUrl();
  try {
    hp::scenes::registerGame(engine, setup);
  } catch (const hp::DataError& e) {
    return e.what();
  }
  return "";
}

class DataValues : public ::testing::TestWithParam<BadValue> {};

std::string caseName(const ::testing::TestParamInfo<BadValue>& i) {
  std::string name = std::string(i.param.path) + "_" + std::to_string(i.index);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

TEST(DataValuesShipped, TheShippedDataStartsTheGame) { EXPECT_EQ(startUp(HP_SOURCE_DIR "/data"), ""); }

TEST_P(DataValues, AValueOutOfRangeIsOneLineAtIt) {
  const BadValue& c = GetParam();
  hp::test::TempDir root;
  fs::copy(HP_SOURCE_DIR "/data", root.path(), fs::copy_options::recursive);
  std::string place = plant(root.path(), c);
  std::string what = startUp(root.path());
  EXPECT_EQ(what.rfind(place + "'" + c.path + "' ", 0), 0u) << what << "\nexpected at " << place;
  EXPECT_EQ(what.find('\n'), std::string::npos) << what;
}

INSTANTIATE_TEST_SUITE_P(
    Net, DataValues,
    ::testing::Values(BadValue{"net.toml", "date", "connect_timeout_ms", "<0>", "date.connect_timeout_ms"},
                      BadValue{"net.toml", "date", "connect_timeout_ms", "<-1>", "date.connect_timeout_ms"},
                      BadValue{"net.toml", "date", "connect_timeout_ms", "<2147483648>", "date.connect_timeout_ms"},
                      BadValue{"net.toml", "date", "connect_timeout_ms", "<6000>", "date.connect_timeout_ms"},
                      BadValue{"net.toml", "date", "total_timeout_ms", "<0>", "date.total_timeout_ms"},
                      BadValue{"net.toml", "date", "total_timeout_ms", "<-1>", "date.total_timeout_ms"},
                      BadValue{"net.toml", "date", "total_timeout_ms", "<2147483648>", "date.total_timeout_ms"},
                      BadValue{"net.toml", "date", "total_timeout_ms", "<60000>", "date.total_timeout_ms"},
                      BadValue{"net.toml", "date", "failure_memory_s", "<-1>", "date.failure_memory_s"},
                      BadValue{"net.toml", "date", "failure_memory_s", "<2147483648>", "date.failure_memory_s"},
                      BadValue{"net.toml", "date", "failure_memory_s", "<inf>", "date.failure_memory_s"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Tuning, DataValues,
    ::testing::Values(
        BadValue{"tuning.toml", "director", "teacher_move_time", "<0>", "director.teacher_move_time"},
        BadValue{"tuning.toml", "director", "teacher_move_time", "<inf>", "director.teacher_move_time"},
        BadValue{"tuning.toml", "director", "teacher_move_time", "<nan>", "director.teacher_move_time"},
        BadValue{"tuning.toml", "director", "teacher_move_time", "<1e308>", "director.teacher_move_time"},
        BadValue{"tuning.toml", "director", "vision_distance", "<-1>", "director.vision_distance"},
        BadValue{"tuning.toml", "director", "vision_distance", "<2147483648>", "director.vision_distance"},
        BadValue{"tuning.toml", "teacher", "move_speed", "<-1>", "teacher.move_speed"},
        BadValue{"tuning.toml", "teacher", "move_speed", "<inf>", "teacher.move_speed"},
        BadValue{"tuning.toml", "teacher", "radius", "<0>", "teacher.radius"},
        BadValue{"tuning.toml", "teacher", "radius", "<nan>", "teacher.radius"},
        BadValue{"tuning.toml", "student", "speed", "[3.2, <inf>, 4.3]", "student.speed[1]"},
        BadValue{"tuning.toml", "student", "speed", "[<-1>, 3.6, 4.3]", "student.speed[0]"},
        BadValue{"tuning.toml", "student", "stamina_speed", "[4.0, 4.6, <1e308>]", "student.stamina_speed[2]"},
        BadValue{"tuning.toml", "student", "room_enter_min_distance", "<inf>", "student.room_enter_min_distance"},
        BadValue{"tuning.toml", "student", "room_enter_min_distance", "<-1>", "student.room_enter_min_distance"},
        BadValue{"tuning.toml", "student", "acceleration", "<0>", "student.acceleration"},
        BadValue{"tuning.toml", "student", "acceleration", "<inf>", "student.acceleration"},
        BadValue{"tuning.toml", "student", "angular_speed", "<0>", "student.angular_speed"},
        BadValue{"tuning.toml", "student", "angular_speed", "<1e308>", "student.angular_speed"},
        BadValue{"tuning.toml", "student", "radius", "<nan>", "student.radius"},
        BadValue{"tuning.toml", "delays", "easy", "[2.0, 1.7, 1.4, 1.2, 1.05, 0.95, <inf>]", "delays.easy[6]"},
        BadValue{"tuning.toml", "delays", "easy", "[<0>, 1.7, 1.4, 1.2, 1.05, 0.95, 0.85]", "delays.easy[0]"},
        BadValue{"tuning.toml", "delays", "normal", "[2.2, <nan>, 1.5, 1.2, 1.13, 1.0, 0.9]", "delays.normal[1]"},
        BadValue{"tuning.toml", "delays", "hard", "[2.6, 2.2, 1.9, 1.6, 1.4, 1.25, <1e308>]", "delays.hard[6]"},
        BadValue{"tuning.toml", "mop", "timer", "[[40, 60], [30, <2147483648>], [20, 40]]", "mop.timer[1][1]"},
        BadValue{"tuning.toml", "mop", "timer", "[[<-1>, 60], [30, 50], [20, 40]]", "mop.timer[0][0]"},
        BadValue{"tuning.toml", "mop", "timer", "[[40, 60], [30, 50], [20, <inf>]]", "mop.timer[2][1]"},
        BadValue{"tuning.toml", "boost", "slow_time", "<inf>", "boost.slow_time"},
        BadValue{"tuning.toml", "boost", "slow_time", "<-1>", "boost.slow_time"},
        BadValue{"tuning.toml", "boost", "slow_speed_teacher", "<1e308>", "boost.slow_speed_teacher"},
        BadValue{"tuning.toml", "boost", "slow_speed_student", "<inf>", "boost.slow_speed_student"},
        BadValue{"tuning.toml", "boost", "freeze_time", "<nan>", "boost.freeze_time"},
        BadValue{"tuning.toml", "boost", "freeze_time", "<2147483648>", "boost.freeze_time"},
        BadValue{"tuning.toml", "hud", "distance_max", "<inf>", "hud.distance_max"},
        BadValue{"tuning.toml", "hud", "distance_max", "<1e308>", "hud.distance_max"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Npc, DataValues,
    ::testing::Values(BadValue{"npc.toml", "agents", "radius", "<inf>", "agents.radius"},
                      BadValue{"npc.toml", "agents", "acceleration", "<nan>", "agents.acceleration"},
                      BadValue{"npc.toml", "agents", "angular_speed", "<0>", "agents.angular_speed"},
                      BadValue{"npc.toml", "wanderer", "speed", "<inf>", "wanderer.speed"},
                      BadValue{"npc.toml", "mop", "speed", "<-1>", "mop.speed"},
                      BadValue{"npc.toml", "jump_rope", "speed", "<1e308>", "jump_rope.speed"},
                      BadValue{"npc.toml", "soda", "shoot_percent", "<2147483648>", "soda.shoot_percent"},
                      BadValue{"npc.toml", "soda", "shoot_percent", "<-1>", "soda.shoot_percent"},
                      BadValue{"npc.toml", "soda", "shoot_time", "<0>", "soda.shoot_time"},
                      BadValue{"npc.toml", "soda", "shot_speed", "<inf>", "soda.shot_speed"},
                      BadValue{"npc.toml", "soda", "zone", "<nan>", "soda.zone"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Ads, DataValues,
    ::testing::Values(
        BadValue{"ads.toml", "banners", "position", "<2147483648>", "banners.position"},
        BadValue{"ads.toml", "banners", "position", "<2.5>", "banners.position"},
        BadValue{"ads.toml", "repeater", "first_s", "<inf>", "repeater.first_s"},
        BadValue{"ads.toml", "repeater", "first_s", "<-1>", "repeater.first_s"},
        BadValue{"ads.toml", "repeater", "every_s", "<0>", "repeater.every_s"},
        BadValue{"ads.toml", "repeater", "every_s", "<inf>", "repeater.every_s"},
        BadValue{"ads.toml", "controller", "open_timeout_s", "<0>", "controller.open_timeout_s"},
        BadValue{"ads.toml", "controller", "open_timeout_s", "<nan>", "controller.open_timeout_s"},
        BadValue{"ads.toml", "controller", "show_timeout_s", "<1e308>", "controller.show_timeout_s"},
        BadValue{"ads.toml", "lengths", "interstitial_s", "<inf>", "lengths.interstitial_s"},
        BadValue{"ads.toml", "lengths", "rewarded_s", "<0>", "lengths.rewarded_s"},
        BadValue{"ads.toml", "lengths", "app_open_s", "<nan>", "lengths.app_open_s"},
        BadValue{"ads.toml", "profiles.always", "fill_rate", "<nan>", "profiles.always.fill_rate"},
        BadValue{"ads.toml", "profiles.always", "latency_min_s", "<inf>", "profiles.always.latency_min_s"},
        BadValue{"ads.toml", "profiles.always", "latency_max_s", "<1e308>", "profiles.always.latency_max_s"},
        BadValue{"ads.toml", "profiles.always", "sync_fail_rate", "<-1>", "profiles.always.sync_fail_rate"},
        BadValue{"ads.toml", "profiles.always", "show_fail_rate", "<inf>", "profiles.always.show_fail_rate"},
        BadValue{"ads.toml", "profiles.always", "init_fail_rate", "<2>", "profiles.always.init_fail_rate"},
        BadValue{"ads.toml", "profiles.always", "duplicate_reward_rate", "<nan>",
                 "profiles.always.duplicate_reward_rate"}),
    caseName);

// TOML lets a string hold any control character, written escaped; the error line quotes what the
// value holds, and a terminal must show it as text, on one line.
TEST(DataValuesQuoted, ControlCharactersInAValueReachTheErrorLineEscaped) {
  struct Case {
    BadValue value;
    const char* shown;  // how the error line shows the control characters
  };
  const Case cases[] = {
      {{"npc.toml", "agents", "avoidance", R"(<">\u001b[31m\r")", "agents.avoidance"}, "\\x1b[31m\\x0d"},
      {{"tuning.toml", "", "level", R"(<">levels/\n[error] forged\u0007.txt")", "level"}, "\\x0a[error] forged\\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.path);
    hp::test::TempDir root;
    fs::copy(HP_SOURCE_DIR "/data", root.path(), fs::copy_options::recursive);
    plant(root.path(), c.value);
    std::string what = startUp(root.path());
    EXPECT_NE(what.find(c.shown), std::string::npos) << what;
    EXPECT_TRUE(std::none_of(what.begin(), what.end(), [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; }))
        << what;
  }
}

}  // namespace

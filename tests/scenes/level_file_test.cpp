// The level file: broken inputs stop with "file:line:column: what", and the school loads.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "scenes/level/level_file.h"
#include "scenes/level/level_layout.h"
#include "scenes/level/level_validate.h"
#include "tests/support/small_level.h"

namespace {

using hp::level::LevelData;
using hp::level::parseLevel;

// A corridor with an exit on the right and one room below it.
const std::string kSmall = hp::test::levelText({.settings = "name = Test\n",
                                                .grid = R"(##########
#s.a.b..xE
#........#
#1.2.3...#
####D#####
   #R#
   #K#
   ###
)",
                                                .points = "rooms = K\n"});

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // When `from` is missing the text comes back unchanged. The expectation above has already failed
  // by then, so a table entry that no longer matches the small level shows up as itself and not as
  // a puzzling "loaded".
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Runs both stages, since some of the faults in the table concern the text and others the finished
// map, and a case need not say which stage refuses it. The name "t.txt" is part of the messages
// the table expects.
LevelData loadText(const std::string& text) {
  LevelData level = parseLevel(text, "t.txt");
  hp::level::validateLevel(level);
  return level;
}

struct Broken {
  // Also becomes the test's name, so it must stay different from the other entries after its
  // spaces and punctuation turn into underscores.
  const char* what;
  std::string text;
  const char* message;  // the whole first part and the gist of the rest
};

class BrokenLevel : public testing::TestWithParam<Broken> {};

TEST_P(BrokenLevel, StopsWithOneLineNamingTheSpot) {
  const Broken& c = GetParam();
  try {
    loadText(c.text);
    // Reached only when nothing was thrown. FAIL leaves the test body without throwing, so the
    // handler below sees nothing but real load errors; an exception of another type escapes it and
    // fails the test as well.
    FAIL() << c.what << " loaded";
  } catch (const hp::DataError& e) {
    std::string m = e.what();
    // The table compares only the start of a message, so a line break further along has to be
    // looked for separately.
    EXPECT_EQ(m.find('\n'), std::string::npos) << m;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. An entry may therefore stop early: "t.txt:2:8: 0.5 is out of range" passes whatever
    // range the message goes on to name.
    EXPECT_EQ(m.rfind(c.message, 0), 0u) << c.what << ": " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLevel,
    testing::Values(
        Broken{"empty file", "", "t.txt:1:1: the level file is empty"},
        Broken{"blank file", "\n  \n", "t.txt:1:1: the level file is empty"},
        Broken{"unknown character", replaced(kSmall, "#s.a.b", "#s.a%b"), "t.txt:6:5: unknown map character '%'"},
        Broken{"tab in the map", replaced(kSmall, "#s.a.b", "#s.a\tb"), "t.txt:6:5: unknown map character 0x09"},
        Broken{"missing required point", replaced(kSmall, "spawn.hard = 3\n", ""),
               "t.txt:14:1: [points] has no 'spawn.hard'"},
        Broken{"unreachable notebook",
               replaced(replaced(kSmall, "#s.a.b..xE", "#s.a#b#.xE"), "#........#", "#....#...#"),
               "t.txt:6:6: notebook 'b' cannot be reached from the student's start"},
        Broken{"unreachable spawn", replaced(replaced(kSmall, "#1.2.3...#", "#1#2.3...#"), "#........#", "##.......#"),
               "t.txt:8:2: teacher spawn (easy) '1' cannot be reached"},
        Broken{"truncated in the map", kSmall.substr(0, kSmall.find("#1.2.3")),
               "t.txt:8:1: the file ends before its [points] section"},
        Broken{"truncated in the points", kSmall.substr(0, kSmall.find("notebooks = a") + 13),
               "t.txt:19:1: 'notebooks' needs at least 2 markers"},
        Broken{"duplicate key", replaced(kSmall, "spawn.hard = 3", "spawn.hard = 3\nspawn.easy = 2"),
               "t.txt:19:1: 'spawn.easy' is given twice (first on line 16)"},
        Broken{"duplicate marker", replaced(kSmall, "#1.2.3...#", "#1.2.3.a.#"),
               "t.txt:8:8: marker 'a' appears twice in the map (first at 6:4)"},
        Broken{"marker listed twice", replaced(kSmall, "notebooks = a b", "notebooks = a b a"),
               "t.txt:19:17: marker 'a' is listed twice in 'notebooks'"},
        Broken{"duplicate section", kSmall + "[grid]\n#\n", "t.txt:22:1: [grid] appears twice (first on line 4)"},
        Broken{"point outside the map", replaced(kSmall, "notebooks = a b", "notebooks = a q"),
               "t.txt:19:15: marker 'q' is not in the map"},
        Broken{"point that is no marker", replaced(kSmall, "notebooks = a b", "notebooks = a bb"),
               "t.txt:19:15: 'bb' is not a marker"},
        Broken{"exit away from its wall", replaced(kSmall, "exits = x", "exits = a"),
               "t.txt:6:4: exit 'a' does not stand beside an exit wall 'E'"},
        Broken{"exit wall without exit", replaced(kSmall, "#1.2.3...#", "#1.2.3...E\n#........#"),
               "t.txt:8:10: this exit wall has no exit"},
        Broken{"exit wall inside the school",
               replaced(replaced(kSmall, "#........#", "#...Ey...#"), "exits = x", "exits = x y"),
               "t.txt:7:5: an exit wall must be part of the outer wall"},
        Broken{"floor open to the outside", replaced(kSmall, "#1.2.3...#", "#1.2.3...."),
               "t.txt:8:10: this floor is open to the outside"},
        Broken{"room entrance outside any room", replaced(kSmall, "rooms = K\n", ""),
               "t.txt:10:5: this room entrance is not inside a room"},
        Broken{"room without entrance", replaced(kSmall, "   #R#", "   #.#"), "t.txt:11:5: room 'K' has no entrance 'R'"},
        Broken{"door that is no straight run", replaced(kSmall, "#........#\n#1.2.3", "#...DD...#\n#1.2D3"),
               "t.txt:7:5: these 'D' cells do not form a straight run"},
        Broken{"map wider than the limit", replaced(kSmall, "#........#", "#" + std::string(200, '.') + "#"),
               "t.txt:7:161: the map is wider than 400 units (160 cells of this cell size)"},
        Broken{"map longer than the limit", replaced(kSmall, "#........#\n", [] {
                 std::string rows;
                 for (int i = 0; i < 170; ++i) rows += "#........#\n";
                 return rows;
               }()),
               "t.txt:165:1: the map is longer than 400 units (160 rows of this cell size)"},
        Broken{"unknown setting", replaced(kSmall, "name = Test", "nmae = Test"), "t.txt:2:1: unknown setting 'nmae'"},
        Broken{"number out of range", replaced(kSmall, "name = Test", "cell = 0.5"), "t.txt:2:8: 0.5 is out of range"},
        Broken{"not a number", replaced(kSmall, "name = Test", "camera.far = 0 1 x"), "t.txt:2:18: 'x' is not a number"},
        Broken{"tiles too small", replaced(kSmall, "name = Test", "nav.tile = 8"), "t.txt:2:12: 8 is out of range 16 to 255"},
        Broken{"crowd not whole", replaced(kSmall, "name = Test", "nav.crowd = 2.5"),
               "t.txt:2:13: '2.5' is not a whole number"},
        Broken{"text before any section", "hello\n" + kSmall, "t.txt:1:1: text before the first section"},
        Broken{"spawn facing a wall", replaced(kSmall, "spawn.easy = 1", "spawn.easy = 1 west"),
               "t.txt:8:2: teacher spawn (easy) '1' faces west into a wall 1 cell away"},
        Broken{"spawn facing a wall two cells away",
               replaced(replaced(kSmall, "spawn.hard = 3", "spawn.hard = 3 east"), "#1.2.3...#", "#1.2.3.#.#"),
               "t.txt:8:6: teacher spawn (hard) '3' faces east into a wall 2 cells away"},
        Broken{"unknown facing", replaced(kSmall, "spawn.easy = 1", "spawn.easy = 1 up"), "t.txt:16:16: 'up' is not a facing"},
        Broken{"facing on a point that has none", replaced(kSmall, "student.start = s", "student.start = s east"),
               "t.txt:15:1: 'student.start' needs one marker"},
        Broken{"unknown section", replaced(kSmall, "[points]", "[pionts]"), "t.txt:14:1: unknown section [pionts]"}),
    [](const testing::TestParamInfo<Broken>& info) {
      // Test names may hold only letters, digits and underscores, so "tab in the map" becomes
      // "tab_in_the_map".
      std::string name = info.param.what;
      // The cast matters because isalnum is undefined for a negative char.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(LevelFile, CellsMapToTheWorldWithRowsGoingDownThePage) {
  LevelData level = loadText(kSmall);
  // The widest row sets the width; the room's rows at the bottom of the map are shorter and still
  // count as part of it.
  EXPECT_EQ(level.cols, 10);
  EXPECT_EQ(level.rows, 8);
  EXPECT_EQ(level.name, "Test");
  EXPECT_EQ(level.studentStart.cell, (hp::level::GridPos{1, 1}));
  hp::Vec3 s = level.center(level.studentStart.cell);
  // A center lies half a cell in from the cell's edge: column 1 gives (1 + 0.5) * 2.5 = 3.75.
  EXPECT_FLOAT_EQ(s.x, 1.5f * 2.5f);
  EXPECT_FLOAT_EQ(s.y, 0.0f);
  // Z is counted from the bottom row upwards: (8 - 1 - 0.5) * 2.5 = 16.25.
  EXPECT_FLOAT_EQ(s.z, 6.5f * 2.5f);  // row 1 of 8: the second row from the top
  // Holds for any cell size: the top row has the larger z, so north on the page is +Z in the
  // world.
  EXPECT_GT(level.center({1, 0}).z, level.center({1, 7}).z);
}

TEST(LevelFile, TheSchoolHasWhatTheGameNeeds) {
  LevelData school = hp::level::loadLevel(HP_SOURCE_DIR "/data/levels/school.txt");
  // An exact count, unlike the lower bounds that follow, which leave room to extend the school
  // without touching this test.
  EXPECT_EQ(school.notebooks.size(), 7u);  // the HUD speaks of seven
  EXPECT_GE(school.exits.size(), 3u);
  EXPECT_GE(school.rooms.size(), 6u);
  // A room may have several entrances or doors, so neither count has to equal the number of rooms.
  EXPECT_GE(school.entrances.size(), school.rooms.size());
  EXPECT_GE(school.doors.size(), school.rooms.size());
  EXPECT_GE(school.pickups.size(), 4u);
  for (auto* route : {&school.wandererRoute, &school.mopRoute, &school.jumpRopeRoute}) EXPECT_GE(route->size(), 4u);
  EXPECT_NE(school.mopHome.marker, 0);
  // Each spawn names its facing, and every one looks down open floor (the validator's rule).
  using hp::level::Facing;
  // Entry d belongs to teacherSpawns[d], so the order matters as much as the values.
  EXPECT_EQ(school.teacherFacings, (std::array{Facing::West, Facing::East, Facing::East}));
  // Exit i stands beside exit wall i.
  ASSERT_EQ(school.exitWalls.size(), school.exits.size());
  // The pairing by index is what counts, because a built exit is named by the index of its wall.
  // Had the two lists been ordered differently, game code would open a wall somewhere else.
  for (std::size_t i = 0; i < school.exits.size(); ++i) {
    bool beside = false;
    // One touching cell is enough; an exit wall can span several cells, and the exit's other
    // neighbours are usually floor.
    for (auto n : hp::level::neighbours(school.exits[i].cell)) beside |= school.exitWalls[i].contains(n);
    EXPECT_TRUE(beside) << "exit " << i;
  }
  // Every room is entered from somewhere, and every entrance lies in its room.
  for (const auto& e : school.entrances)
    EXPECT_EQ(school.roomOfCell[school.index(e.cells.min)], e.room);
}

TEST(LevelFile, AByteOrderMarkAndWindowsLineEndsAreRead) {
  std::string windows;
  // Every line end is converted, in the map as well as in the settings and points.
  for (char c : kSmall) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  LevelData level = loadText("\xEF\xBB\xBF" + windows);
  // A carriage return kept at the end of a map row would be an unknown character or an eleventh
  // column.
  EXPECT_EQ(level.cols, 10);
  // The last marker on the notebooks line sits right before the line end, so a leftover carriage
  // return would spoil 'b'.
  EXPECT_EQ(level.notebooks.size(), 2u);
}

TEST(LevelFile, UnreadableFileIsAClearError) {
  try {
    hp::level::loadLevel("/nonexistent/school.txt");
    FAIL();
  } catch (const hp::DataError& e) {
    // The whole message is compared here. No text was read, yet the error still carries a
    // position, 1:1, so it has the same shape as the others, with the path given by the caller as
    // the file name.
    EXPECT_STREQ(e.what(), "/nonexistent/school.txt:1:1: cannot open the level file");
  }
}

}  // namespace

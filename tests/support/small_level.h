#pragma once
// Small levels in the level file's format, for tests that build a school of their own. Every one has
// the student at s and the teacher's spawns at 1, 2 and 3 (easy, normal, hard); a level gives its map,
// its notebooks and exits, and any further settings and points.
#include <string>

namespace hp::test {

struct SmallLevel {
  std::string settings;  // the lines under [level], each ending in a newline
  std::string grid;      // the map, each row ending in a newline
  std::string notebooks = "a b";
  std::string exits = "x";
  std::string points;  // further lines of [points], after the exits
};

// The text of the file, laid out as a person would write it: a blank line after the settings and the
// map, so the line numbers in messages stay easy to count.
inline std::string levelText(const SmallLevel& l) {
  return "[level]\n" + l.settings + "\n[grid]\n" + l.grid +
         "\n[points]\n"
         "student.start = s\n"
         "spawn.easy = 1\n"
         "spawn.normal = 2\n"
         "spawn.hard = 3\n"
         "notebooks = " +
         l.notebooks + "\nexits = " + l.exits + "\n" + l.points;
}

// A small school: three exits x y z, three notebooks a b c in a row, one room K behind the door D with
// its entrance R, one pick-up p, the spawns on the bottom row, and two spare markers h and i (plain
// floor unless a level names them).
inline const std::string kSmallSchoolGrid = R"(#####E#####
#h...x....#
Ey........#
#.s.a.b.c.#
#....p...i#
#1..2..3.zE
#####D#####
    #R#
    #K#
    ###
)";

}  // namespace hp::test

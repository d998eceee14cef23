#pragma once
// The school's characters in real "Game" scenes: two small levels in the level format (an open hall
// with every walking character's route, and a hall beside a room for the soda schoolmate) with the
// real tuning, and handles to the characters the scene builds.
#include <memory>
#include <string>

#include "engine/physics/collider.h"
#include "game/npc/Item_DOdiv.h"
#include "game/npc/Ncp_Director.h"
#include "game/npc/Npc_DOdivStudent.h"
#include "game/npc/Npc_DuruVoza.h"
#include "game/npc/Npc_Mop.h"
#include "tests/game/chase_fixture.h"

namespace hp::test {

// Cell 2.5: the hall is 19 x 10 cells. The mop's home H sits in the middle, its route N P Q T around
// it; the jump-rope schoolmate starts at X on the bottom row, the wanderer at l.
inline const std::string kNpcHall = levelText({.settings = "name = NPC hall\nmop.zone = 1.5\njumprope.zone = 5\n",
                                               .grid = R"(#####################
#a.................b#
#...................#
#..N.....H.....P....#
#...................#
#..Q.....s.....T....#
#...................#
#..l.....m.....n....#
#...................#
#..X.....Y.....Z....#
#1.......2x........3#
##########E##########
)",
                                               .points = "wanderer.route = l m n\nmop.home = H\nmop.route = N P Q T\n"
                                                         "jumprope.route = X Y Z\n"});

// A hall on the left, a room of 10 x 5 cells on the right behind the wall at column 6, with a door D
// and an entrance R. The wanderer walks between l in the hall and w in the room.
inline const std::string kNpcRoom = levelText({.settings = "name = NPC room\n",
                                               .grid = R"(##################
#a....#..........#
#.....D....K.....#
#.s...#R.........#
#b..l.#.......w..#
Ex.1.2#3.........#
##################
)",
                                               .points = "rooms = K\nwanderer.route = l w\n"});

// The world position of a cell's centre in a level of 2.5-unit cells with `rows` rows.
inline Vec3 cellAt(int col, int row, int rows) { return {(col + 0.5f) * 2.5f, 0, (rows - row - 0.5f) * 2.5f}; }
inline Vec3 hallCell(int col, int row) { return cellAt(col, row, 12); }
inline Vec3 roomCell(int col, int row) { return cellAt(col, row, 7); }

template <class T>
T& npc(Engine& e, const char* object) {
  GameObject* g = e.find(object);
  EXPECT_NE(g, nullptr) << object;
  return *g->getComponent<T>();
}
inline Ncp_Director& wanderer(Engine& e) { return npc<Ncp_Director>(e, "Ncp_Director"); }
inline Npc_Mop& mop(Engine& e) { return npc<Npc_Mop>(e, "Npc_Mop"); }
inline Npc_DuruVoza& jumpRope(Engine& e) { return npc<Npc_DuruVoza>(e, "Npc_DuruVoza"); }
inline Npc_DOdivStudent& soda() { return static_cast<Npc_DOdivStudent&>(*director().npcDOdiv); }
inline Item_DOdiv& shot() { return *soda().dOdiv; }

// A level with the teacher standing (no automatic steps) and the student held where it starts, so
// only the characters move unless a test moves someone.
struct NpcLevel {
  std::unique_ptr<Engine> e;
  explicit NpcLevel(const std::string& text, ChaseSettings s = {}, std::uint64_t seed = 1) : e(startLevel(text, s, seed)) {
    rule().UA_AutoToggleSwitch(false);
    holdStudentAt(student().transform().position());
  }
  void run(double seconds) { runFor(*e, seconds); }
  double now() const { return e->time().time; }
  // Runs until `done` or `seconds` of game time have passed; true when done.
  template <class Pred>
  bool runUntil(Pred done, double seconds) {
    const double end = now() + seconds;
    while (!done() && now() < end) e->frame(1.0f / 60);
    return done();
  }
  // Puts the teacher (a dynamic body) somewhere and lets the physics see it there.
  void putTeacher(Vec3 p) {
    teacher().transform().setPosition(p);
    hp::test::run(*e, 2);
  }
  void putStudent(Vec3 p) {
    holdStudentAt(p);
    hp::test::run(*e, 2);
  }
};

// Where the NPC's agent stands now.
inline Vec3 where(const Component& c) { return c.transform().position(); }

}  // namespace hp::test

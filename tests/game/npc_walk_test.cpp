// How the school's characters walk and sense: the random waypoint draw (also with fewer than two
// points), the marker sensor's doors and reports, the wanderer's roaming, a waypoint it cannot reach,
// and the characters in the real school.
#include <gtest/gtest.h>

#include <set>

#include "engine/gfx/figure.h"
#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "game/npc/NpcRoute.h"
#include "tests/game/npc_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

TEST(NpcRoute, RandomDrawsNeverRepeatTheAimAndKeepItWhenThereIsNoOther) {
  auto e = makeEngine();
  auto& agent = e->createObject("Walker").addComponent<hp::NavMeshAgent>();
  agent.setEnabled(false);  // the draw only stores the aim
  const Vec3 a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0};
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    Vec3 aim;
    std::set<float> expectedXs;  // where the aim may be after one draw
  };
  const Case cases[] = {
      {"no waypoint", {}, {0, 0, 0}, {0}},
      {"one waypoint, aimed at", {a}, a, {1}},
      {"one waypoint, aimed elsewhere", {a}, {9, 0, 0}, {1}},
      {"two copies of the aim", {a, a}, a, {1}},
      {"two waypoints", {a, b}, a, {2}},
      {"three waypoints", {a, b, c}, b, {1, 3}},
  };
  for (const Case& t : cases) {
    std::set<float> seen;
    for (int i = 0; i < 40; ++i) {
      NpcRoute route;
      route.movingPoints = t.points;
      route.aimPoint = t.aim;
      route.SetRandomTarger(agent, e->random());
      seen.insert(route.aimPoint.x);
    }
    EXPECT_EQ(seen, t.expectedXs) << t.name;
  }
}

TEST(NpcRoute, CollectsTheChildrenInOrder) {
  NpcLevel l(kNpcHall);
  auto& w = wanderer(*l.e);
  ASSERT_EQ(w.route.movingPointsCount, 3);
  EXPECT_EQ(w.route.movingPoints, (std::vector<Vec3>{hallCell(3, 7), hallCell(9, 7), hallCell(15, 7)}));
}

TEST(NpcWanderer, RoamsItsWaypointsNeverTheSameTwiceInARow) {
  NpcLevel l(kNpcHall);
  auto& w = wanderer(*l.e);
  EXPECT_FLOAT_EQ(w.navMeshAgent->speed, w.navSpeed);
  std::vector<Vec3> aims{w.route.aimPoint};
  l.runUntil(
      [&] {
        if (w.route.aimPoint != aims.back()) aims.push_back(w.route.aimPoint);
        return aims.size() >= 6;
      },
      120);
  ASSERT_GE(aims.size(), 6u);
  for (std::size_t i = 1; i < aims.size(); ++i) EXPECT_NE(aims[i], aims[i - 1]) << i;
  EXPECT_LT(hp::distance(where(w), aims[aims.size() - 2]), 1.5f);  // it was at the last aim when it changed
}

TEST(NpcWanderer, TouchingAnythingButItsAimChangesNothing) {
  NpcLevel l(kNpcHall);
  auto& w = wanderer(*l.e);
  Vec3 aim = w.route.aimPoint;
  for (const char* other : {"Notebook 0", "Student", "Npc_Mop Home"}) {
    w.navMeshAgent->warp(l.e->find(other)->transform().position());
    l.run(0.1);
    EXPECT_EQ(w.route.aimPoint, aim) << other;
  }
  w.MY_MarkerEnter(aim + Vec3{0.001f, 0, 0});  // near is not the point
  EXPECT_EQ(w.route.aimPoint, aim);
  w.MY_MarkerEnter(aim);
  EXPECT_NE(w.route.aimPoint, aim);
}

TEST(NpcWanderer, OpensTheDoorItWalksThroughAndClosesItBehindIt) {
  NpcLevel l(kNpcRoom);
  auto& w = wanderer(*l.e);
  auto& door = *l.e->find("Door 0")->getComponent<hp::SpriteRenderer>();
  w.navSpeed = 8;
  w.navMeshAgent->speed = 8;
  ASSERT_TRUE(l.runUntil([&] { return door.sprite == "door_open"; }, 30));
  ASSERT_TRUE(l.runUntil([&] { return door.sprite == "door_closed"; }, 10));
  EXPECT_GT(hp::distance(where(w), l.e->find("Door 0")->transform().position()), 1.0f);
}

// A waypoint it cannot get to (here covered by a carving obstacle) is given up for another one: it
// does not stand at the end of its partial path for the rest of the game.
TEST(NpcWanderer, GivesUpAWaypointItCannotReach) {
  NpcLevel l(kNpcHall);
  auto& w = wanderer(*l.e);
  Vec3 blocked = w.route.movingPoints[1];
  hp::GameObject& wall = l.e->createObject("Barrier");
  wall.transform().setPosition(blocked);
  auto& obstacle = wall.addComponent<hp::NavMeshObstacle>();
  obstacle.radius = 2;
  l.run(0.1);
  w.route.SetTarget(*w.navMeshAgent, blocked);
  ASSERT_TRUE(l.runUntil([&] { return w.route.aimPoint != blocked; }, 30));
  EXPECT_GT(hp::distance(where(w), blocked), 1.0f);
  std::set<float> reached;  // and it goes on roaming the other two, reaching each
  Vec3 aim = w.route.aimPoint;
  l.runUntil(
      [&] {
        if (w.route.aimPoint != aim && hp::distance(where(w), aim) < 1.2f) reached.insert(aim.x);
        aim = w.route.aimPoint;
        return reached.size() == 2;
      },
      60);
  EXPECT_EQ(reached, (std::set<float>{w.route.movingPoints[0].x, w.route.movingPoints[2].x}));
}

TEST(NpcWanderer, ARouteOfOnePointLeavesItStandingThereAndTheGameGoingOn) {
  std::string text = kNpcHall;
  text.replace(text.find("wanderer.route = l m n"), 22, "wanderer.route = m");
  NpcLevel l(text);
  auto& w = wanderer(*l.e);
  ASSERT_TRUE(l.runUntil([&] { return hp::distance(where(w), hallCell(9, 7)) < 0.3f; }, 30));
  l.run(3);
  EXPECT_EQ(w.route.aimPoint, hallCell(9, 7));
  EXPECT_LT(hp::distance(where(w), hallCell(9, 7)), 0.3f);
}

TEST(NpcSchool, EveryCharacterIsBuiltWiredAndDrawnAsItself) {
  auto e = startSchool();
  EXPECT_EQ(director().duruVoza.get(), &jumpRope(*e));
  ASSERT_TRUE(director().npcDOdiv);
  EXPECT_FALSE(soda().gameObject().activeSelf());  // until the student enters a room
  EXPECT_FALSE(shot().gameObject().activeSelf());
  EXPECT_FALSE(hud().sprayWindow->activeSelf());
  std::set<std::string> kinds;
  for (const char* name : {"Ncp_Director", "Npc_Mop", "Npc_DuruVoza", "Npc_DOdivStudent"})
    kinds.insert(e->find(name)->getComponent<hp::FigureRenderer>()->kind);
  EXPECT_EQ(kinds, (std::set<std::string>{"wanderer", "mop", "jump_rope", "soda"}));
  EXPECT_EQ(wanderer(*e).route.movingPointsCount, 8);
  EXPECT_EQ(mop(*e).route.movingPointsCount, 5);
  EXPECT_EQ(jumpRope(*e).route.movingPointsCount, 5);
  EXPECT_EQ(jumpRope(*e).gameObject().find("Body")->tag(), "DuruVoza");
}

// A minute and a half of the whole school: every walking character keeps moving from aim to aim.
TEST(NpcSchool, NoCharacterStandsStillForLong) {
  auto e = startSchool({.difficulty = 2});
  rule().UA_AutoToggleSwitch(false);
  holdStudentAt(student().transform().position());
  auto& w = wanderer(*e);
  auto& m = mop(*e);
  auto& j = jumpRope(*e);
  std::set<std::pair<float, float>> wanderAims, ropeAims;  // distinct aims, by x and z
  std::set<MopState> mopStates;
  runUntil(
      *e,
      [&] {
        wanderAims.insert({w.route.aimPoint.x, w.route.aimPoint.z});
        ropeAims.insert({j.route.aimPoint.x, j.route.aimPoint.z});
        mopStates.insert(m.currentState);
        return false;
      },
      90);
  EXPECT_GE(wanderAims.size(), 4u);
  EXPECT_GE(ropeAims.size(), 4u);
  EXPECT_TRUE(mopStates.count(MopState::MovePoints));  // the hard mop leaves within 20 to 39 s
}

}  // namespace

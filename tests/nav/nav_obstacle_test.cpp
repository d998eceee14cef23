// Obstacles in headless engine scenes: agents take another way round or wait while one is enabled,
// and walk on once it is disabled; moving, turning off carving and bad sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/nav/nav_fixture.h"

namespace {

using hp::NavMeshAgent;
using hp::NavMeshObstacle;
using hp::NavPathStatus;
using hp::Vec3;
using hp::test::arrived;
using hp::test::flatDistance;
using hp::test::GridLevel;
using hp::test::NavScene;

// A suite name of its own lets the instantiation at the end of the file apply to these tests
// alone. GetParam() says whether the agent walks in the crowd.
class NavObstacleWalkers : public hp::test::NavWalkers {};

// A short way along the north corridor and a long way round by the south one. O is the middle of
// the short way.
const GridLevel kTwoWays({
    "###############",
    "#A.....O.....B#",
    "#.###########.#",
    "#.#         #.#",
    "#.###########.#",
    "#.............#",
    "###############",
});
// 4 * 2 = 8. The side passages span z 4 to 10 and the north corridor ends at z = 4, so an agent
// beyond 8 has gone most of the way down.
constexpr float kSouth = 4 * GridLevel::kCell;  // past this z an agent is on the long way

// The corridor is one cell wide, z 2 to 4, so a cylinder of radius 1 at O (11, 0, 3) closes it
// from wall to wall.
const GridLevel kDeadEnd({
    "###########",
    "#A...O...B#",
    "###########",
});

// Fetches the mesh from the navigation system at each call, so it sees the cuts that have landed
// by then. Use it only on points that are floor when uncarved.
bool carvedAt(NavScene& scene, Vec3 p) { return !scene.mesh().nearestPoint(p, {0.05f, 1, 0.05f}); }

TEST_P(NavObstacleWalkers, EnabledInTheCorridorSendsAgentsTheOtherWayAndDisablingFreesIt) {
  NavScene scene(kTwoWays);
  scene.inCrowd = GetParam();
  NavMeshObstacle& block = scene.obstacle(kTwoWays.at('O'), 1.0f);
  // The obstacle is carved during a frame. Without this one the agent would plan on the whole mesh
  // and set off along the short way.
  scene.frames(1);
  ASSERT_TRUE(block.carved());
  NavMeshAgent& a = scene.agent(kTwoWays.at('A'));

  ASSERT_TRUE(a.setDestination(kTwoWays.at('B')));
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
  bool tookLongWay = false;
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 30, [&] {
    const Vec3 p = a.transform().position();
    // The agent's centre must keep the obstacle's radius plus its own away, with 0.05 of slack,
    // after every frame and not just at the end.
    EXPECT_GT(flatDistance(p, kTwoWays.at('O')), 1.0f + a.radius - 0.05f) << "through the obstacle";
    tookLongWay = tookLongWay || p.z > kSouth;
  }));
  EXPECT_TRUE(tookLongWay);
  EXPECT_LT(flatDistance(a.transform().position(), kTwoWays.at('B')), 0.1f);

  block.setEnabled(false);
  // Gives the mesh a frame to close the cut before the way back is planned.
  scene.frames(1);
  EXPECT_FALSE(block.carved());
  ASSERT_TRUE(a.setDestination(kTwoWays.at('A')));
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 30, [&] {
    EXPECT_LT(a.transform().position().z, kSouth) << "the short way is free again";
  }));
  EXPECT_LT(flatDistance(a.transform().position(), kTwoWays.at('A')), 0.1f);
}

TEST_P(NavObstacleWalkers, SwitchedOnAheadOfAWalkingAgentTurnsItRound) {
  NavScene scene(kTwoWays);
  scene.inCrowd = GetParam();
  NavMeshObstacle& block = scene.obstacle(kTwoWays.at('O'), 1.0f, false);
  NavMeshAgent& a = scene.agent(kTwoWays.at('A'));
  ASSERT_TRUE(a.setDestination(kTwoWays.at('B')));
  // The agent starts at x = 3 and the obstacle's near edge is at x = 14, so at x = 6 it is well
  // under way with room left to turn.
  ASSERT_TRUE(scene.runUntil([&] { return a.transform().position().x > 6; }, 5));
  // No new destination is set after this: the agent has to notice the changed mesh and plan again
  // by itself.
  block.setEnabled(true);
  bool tookLongWay = false;
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 30, [&] {
    EXPECT_GT(flatDistance(a.transform().position(), kTwoWays.at('O')), 1.0f + a.radius - 0.05f);
    tookLongWay = tookLongWay || a.transform().position().z > kSouth;
  }));
  EXPECT_TRUE(tookLongWay);
  EXPECT_LT(flatDistance(a.transform().position(), kTwoWays.at('B')), 0.1f);
}

TEST_P(NavObstacleWalkers, WithNoOtherWayTheAgentWaitsAndWalksOnWhenItIsDisabled) {
  NavScene scene(kDeadEnd);
  scene.inCrowd = GetParam();
  NavMeshObstacle& block = scene.obstacle(kDeadEnd.at('O'), 1.0f);
  scene.frames(1);
  NavMeshAgent& a = scene.agent(kDeadEnd.at('A'));
  ASSERT_TRUE(a.setDestination(kDeadEnd.at('B')));
  // B is cut off, so the path leads only as far as the mesh goes on this side.
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 10));
  const Vec3 waiting = a.transform().position();
  EXPECT_LT(waiting.x, kDeadEnd.at('O').x - 1.0f) << "in front of the obstacle";
  scene.frames(120);
  EXPECT_LT(flatDistance(a.transform().position(), waiting), 1e-3f) << "waits without pacing";

  block.setEnabled(false);
  // The waiting agent already counts as arrived, so arrived() alone could end the run before it
  // sets off. Asking for a complete path as well waits for the new plan.
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a) && a.pathStatus() == NavPathStatus::Complete; }, 10));
  EXPECT_LT(flatDistance(a.transform().position(), kDeadEnd.at('B')), 0.1f);
}

TEST_P(NavObstacleWalkers, ADestinationUnderAnObstacleIsReachedOnceTheObstacleGoes) {
  const GridLevel hall({
      "##########",
      "#A.......#",
      "#......B.#",
      "#........#",
      "##########",
  });
  NavScene scene(hall);
  scene.inCrowd = GetParam();
  NavMeshObstacle& cover = scene.obstacle(hall.at('B'), 1.0f);
  scene.frames(1);
  NavMeshAgent& a = scene.agent(hall.at('A'));
  // A destination with no mesh under it is still accepted, and the agent walks to the edge of the
  // cut.
  ASSERT_TRUE(a.setDestination(hall.at('B')));
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 10));
  EXPECT_GT(flatDistance(a.transform().position(), hall.at('B')), 1.0f) << "at the edge of the cut";

  cover.setEnabled(false);
  // arrived() held before the obstacle went, so the agent needs a path again by the end of the
  // first frame. Otherwise the run stops at once and the distance check fails.
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 10));
  EXPECT_LT(flatDistance(a.transform().position(), hall.at('B')), 0.1f);
}

TEST(NavObstacle, MovingFurtherThanTheThresholdCarvesAtTheNewPlace) {
  NavScene scene(kTwoWays);
  NavMeshObstacle& o = scene.obstacle(GridLevel::centre(7, 5), 0.5f);
  // The moves below are 0.3, under the threshold, and then to a place 6 units from the first, far
  // enough that the two cuts cannot overlap.
  o.moveThreshold = 0.5f;
  scene.frames(1);
  const Vec3 first = GridLevel::centre(7, 5);
  ASSERT_TRUE(carvedAt(scene, first));

  const auto revision = scene.engine->system<hp::NavigationSystem>().revision();
  o.transform().setPosition(first + Vec3{0.3f, 0, 0});
  scene.frames(1);
  EXPECT_EQ(scene.engine->system<hp::NavigationSystem>().revision(), revision) << "a small move keeps the cut";

  const Vec3 second = GridLevel::centre(10, 5);
  o.transform().setPosition(second);
  scene.frames(1);
  EXPECT_GT(scene.engine->system<hp::NavigationSystem>().revision(), revision);
  EXPECT_TRUE(carvedAt(scene, second));
  EXPECT_FALSE(carvedAt(scene, first));
}

// A surface that carves beside the frames: a move carves a frame later, and agents plan again then.
TEST(NavObstacle, CarvingBesideTheFramesLandsOneFrameLater) {
  NavScene scene(kTwoWays, true);
  const auto& nav = scene.engine->system<hp::NavigationSystem>();
  const Vec3 first = GridLevel::centre(7, 5), second = GridLevel::centre(10, 5);
  NavMeshObstacle& o = scene.obstacle(first, 0.5f);
  scene.frames(1);
  // The first frame only starts the rebuild; the second one lands it.
  EXPECT_FALSE(carvedAt(scene, first));
  scene.frames(1);
  EXPECT_TRUE(carvedAt(scene, first));
  const auto revision = nav.revision();
  o.transform().setPosition(second);
  scene.frames(1);
  // The revision must stay put while the rebuild runs and rise only once the new cut is in the
  // mesh.
  EXPECT_EQ(nav.revision(), revision);
  EXPECT_TRUE(carvedAt(scene, first)) << "the old cut stays until the rebuild lands";
  scene.frames(1);
  EXPECT_GT(nav.revision(), revision);
  EXPECT_TRUE(carvedAt(scene, second));
  EXPECT_FALSE(carvedAt(scene, first));
}

TEST(NavObstacle, OnlyEnabledCarvingObstaclesWithASizeCut) {
  struct Case {
    const char* name;
    void (*set)(NavMeshObstacle&);
    bool carves;
    bool warns;
  };
  const Case cases[] = {
      {"cylinder", [](NavMeshObstacle&) {}, true, false},
      {"box", [](NavMeshObstacle& o) { o.shape = NavMeshObstacle::Shape::Box, o.size = {2, 2, 2}; }, true, false},
      {"not carving", [](NavMeshObstacle& o) { o.carving = false; }, false, false},
      {"disabled", [](NavMeshObstacle& o) { o.setEnabled(false); }, false, false},
      {"no radius", [](NavMeshObstacle& o) { o.radius = 0; }, false, true},
      {"flat box", [](NavMeshObstacle& o) { o.shape = NavMeshObstacle::Shape::Box, o.size = {2, 0, 2}; }, false, true},
      {"NaN radius", [](NavMeshObstacle& o) { o.radius = std::nanf(""); }, false, true},
  };
  for (const Case& c : cases) {
    NavScene scene(kTwoWays);
    const auto mark = hp::Log::get().mark();
    const Vec3 at = GridLevel::centre(7, 5);
    NavMeshObstacle& o = scene.obstacle(at, 0.5f);
    // The setting is changed before the first frame, so the obstacle is never carved with the good
    // values it was made with.
    c.set(o);
    scene.frames(3);
    EXPECT_EQ(o.carved(), c.carves) << c.name;
    EXPECT_EQ(carvedAt(scene, at), c.carves) << c.name;
    // Three frames have run, so a count of 1 also shows that the warning is given once and not
    // every frame.
    EXPECT_EQ(hp::Log::get().count("does not carve", mark), c.warns ? 1u : 0u) << c.name;
  }
}

TEST_P(NavObstacleWalkers, AnAgentCarvedOverStepsOutToTheNearestFreeSpot) {
  const GridLevel hall({
      "############",
      "#..........#",
      "#..........#",
      "#....A.....#",
      "#..........#",
      "#..........#",
      "############",
  });
  // The crowd finds its own way out of a small hole; from the middle of a large one, with no mesh
  // in sight, the agent is put back on the mesh. Centred east of the agent, the way out is west.
  struct Case {
    float radius, east;
  };
  // A is at (11, 0, 7). The small cut has its centre at x = 11.5. The large one, centred at x =
  // 15, reaches west to x = 6 and covers the whole east end: even the corner (22, 12) is only 8.6
  // from its centre. Floor is left just in the west.
  for (auto [radius, east] : {Case{2, 0.5f}, Case{9, 4}}) {
    NavScene scene(hall);
  scene.inCrowd = GetParam();
    NavMeshAgent& a = scene.agent(hall.at('A'));
    // Lets the agent stand on the whole mesh before the floor under it is cut.
    scene.frames(1);
    const Vec3 centre = hall.at('A') + Vec3{east, 0, 0};
    NavMeshObstacle& big = scene.obstacle(centre, radius);
    scene.frames(5);
    ASSERT_TRUE(big.carved());
    EXPECT_TRUE(a.isOnNavMesh()) << radius;
    EXPECT_GT(flatDistance(a.transform().position(), centre), radius + a.radius - 0.1f) << radius;
    EXPECT_LT(a.transform().position().x, centre.x) << radius;
    // The goal (3, 0, 3) is 12.6 from the large obstacle's centre, outside both cuts, so a
    // complete path shows that the agent is back on connected floor.
    ASSERT_TRUE(a.setDestination(GridLevel::centre(1, 1)));
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete) << radius;
    EXPECT_TRUE(scene.runUntil([&] { return arrived(a); }, 20)) << radius;
  }
}

// Bool() runs each TEST_P above with false and with true, and walkerName turns these into the
// endings Alone and InCrowd. The plain TEST cases run once.
INSTANTIATE_TEST_SUITE_P(Walkers, NavObstacleWalkers, ::testing::Bool(), hp::test::walkerName);

}  // namespace

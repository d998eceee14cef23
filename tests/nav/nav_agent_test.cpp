// Agents in headless engine scenes: walking to destinations, the settings that keep them standing,
// time scale, switching them off while something carries them, warping, and losing the mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/nav/nav_fixture.h"

namespace {

using hp::NavMeshAgent;
using hp::NavPathStatus;
using hp::Vec3;
using hp::test::arrived;
using hp::test::flatDistance;
using hp::test::GridLevel;
using hp::test::NavScene;

// The Boolean parameter is handed to inCrowd, so every test of this suite runs once for an agent
// in the crowd and once for one walking alone. Both must behave alike.
class NavAgentWalkers : public hp::test::NavWalkers {};

// A room split by a wall with a gap at its south end.
const GridLevel kWallRoom({
    "###########",
    "#....#....#",
    "#.A..#..B.#",
    "#....#....#",
    "#....#....#",
    "#.........#",
    "###########",
});

// A corridor room and an island beyond a gap.
const GridLevel kIsland({
    "#######   ###",
    "#A....#   #I#",
    "#.....#   #.#",
    "#######   ###",
});

// The wall forces a detour: A and B are six columns apart on the same row, but the only opening is
// three rows further south, so the agent goes down and up again.
TEST_P(NavAgentWalkers, WalksAroundAWallToItsDestination) {
  NavScene scene(kWallRoom);
  // Set before agent() is called, because it decides how the agents created afterwards will walk.
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  ASSERT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  // The path is ready as soon as setDestination returns; no frame has to pass before it can be
  // read.
  EXPECT_TRUE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
  const float planned = a.remainingDistance();
  // A straight line through the wall would satisfy a looser check, so the planned length must
  // exceed the direct distance by a clear margin.
  EXPECT_GT(planned, flatDistance(kWallRoom.at('A'), kWallRoom.at('B')) + 3) << "the way round is longer";

  bool turnedSouth = false;
  // The third argument runs during the walk, so a corner cut through the wall is caught on the way
  // and not only at the end.
  const bool done = scene.runUntil([&] { return arrived(a); }, 20, [&] {
    const Vec3 p = a.transform().position();
    EXPECT_NE(kWallRoom.cellAt(p), '#') << "walked into the wall at " << p.x << "," << p.z;
    // Rows are counted along z, so south is positive z. A forward z above 0.9 means the object has
    // really turned and is not just sliding sideways.
    turnedSouth = turnedSouth || a.transform().forward().z > 0.9f;
  });
  ASSERT_TRUE(done) << "did not arrive";
  EXPECT_LT(flatDistance(a.transform().position(), kWallRoom.at('B')), 0.1f);
  EXPECT_LT(a.remainingDistance(), 0.1f);
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
  EXPECT_TRUE(turnedSouth) << "the object faces where it walks";
}

// The stop is measured along the path, while the check uses the straight distance. The lower bound
// leaves room for braking; the upper one allows a tenth over the 3 asked for.
TEST_P(NavAgentWalkers, StoppingDistanceStopsShortAlongThePath) {
  NavScene scene(kWallRoom);
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  a.stoppingDistance = 3;
  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 20));
  const float left = flatDistance(a.transform().position(), kWallRoom.at('B'));
  EXPECT_GT(left, 1.5f) << "braking carries it a little past the stopping point";
  EXPECT_LT(left, 3.1f);
  EXPECT_LE(a.remainingDistance(), 3.0f);
}

TEST_P(NavAgentWalkers, DestinationOffTheMeshSnapsToTheNearestPoint) {
  NavScene scene(kWallRoom);
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  // Column 5 of row 2 is the dividing wall, and column 12 lies beyond the eleven columns of the
  // level. One target is surrounded by mesh and the other has it on one side only.
  const Vec3 insideWall = GridLevel::centre(5, 2), outsideLevel = GridLevel::centre(12, 2);
  for (Vec3 target : {insideWall, outsideLevel}) {
    ASSERT_TRUE(a.setDestination(target)) << target.x;
    // The stored destination is the snapped point and not the one asked for, so arrival is
    // measured against a.destination().
    EXPECT_NE(kWallRoom.cellAt(a.destination()), '#');
    EXPECT_LT(flatDistance(a.destination(), target), 6.0f);
    EXPECT_TRUE(scene.runUntil([&] { return arrived(a); }, 20)) << target.x;
    EXPECT_LT(flatDistance(a.transform().position(), a.destination()), 0.1f);
  }
  // Refused requests must leave everything as it was: the old destination stays and the agent does
  // not move, for a far point as well as for one that is not a number.
  const Vec3 before = a.transform().position(), dest = a.destination();
  EXPECT_FALSE(a.setDestination({500, 0, 500})) << "nothing of the mesh is near";
  EXPECT_FALSE(a.setDestination({std::nanf(""), 0, 3}));
  EXPECT_EQ(a.destination(), dest);
  scene.frames(30);
  EXPECT_EQ(a.transform().position(), before);
}

// A partial path still counts as success for setDestination. Callers have to read pathStatus to
// learn that the goal itself cannot be reached.
TEST_P(NavAgentWalkers, UnreachableDestinationEndsAtTheNearestReachablePointAndStays) {
  NavScene scene(kIsland);
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kIsland.at('A'));
  ASSERT_TRUE(a.setDestination(kIsland.at('I')));
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
  // The remaining distance ends at the last reachable point, so it is shorter than the straight
  // line to the island.
  EXPECT_LT(a.remainingDistance(), flatDistance(kIsland.at('A'), kIsland.at('I')));
  ASSERT_TRUE(scene.runUntil([&] { return arrived(a); }, 20));
  const Vec3 stop = a.transform().position();
  // Column 5 is the last floor column before the room's east wall, hence the reachable spot
  // closest to the island.
  EXPECT_GT(stop.x, 5 * GridLevel::kCell + 1) << "at the edge facing the island";
  const float remaining = a.remainingDistance();
  EXPECT_LT(remaining, 0.1f) << "measured to the end of the partial path";

  // The condition is never true, so this runs for the full three seconds and checks that the agent
  // neither drifts nor plans again.
  scene.runUntil([] { return false; }, 3, [&] {
    EXPECT_LT(flatDistance(a.transform().position(), stop), 1e-3f);
    EXPECT_EQ(a.remainingDistance(), remaining);
    EXPECT_FALSE(a.hasPath());
  });
  // Arriving clears the path but not its status, so a caller can still find out afterwards that
  // the walk ended short.
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
  EXPECT_LT(flatDistance(a.destination(), kIsland.at('I')), 0.1f) << "the destination itself is kept";
}

// Four ways to hold an agent in place. Each must keep the path, so that releasing the agent is
// enough and no new destination is needed.
TEST_P(NavAgentWalkers, StandsWhileSpeedIsZeroNegativeOrStopped) {
  struct Case {
    const char* name;
    // A plain function pointer is sufficient because the lambdas in the table capture nothing.
    void (*hold)(NavMeshAgent&);
  };
  const Case cases[] = {
      {"speed 0", [](NavMeshAgent& a) { a.speed = 0; }},
      {"negative speed", [](NavMeshAgent& a) { a.speed = -2; }},
      {"NaN speed", [](NavMeshAgent& a) { a.speed = std::nanf(""); }},
      {"stopped", [](NavMeshAgent& a) { a.isStopped = true; }},
  };
  for (const Case& c : cases) {
    NavScene scene(kWallRoom);
  scene.inCrowd = GetParam();
    NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
    // The hold comes before the destination, so the agent is never given a chance to take a first
    // step.
    c.hold(a);
    ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
    const Vec3 start = a.transform().position();
    scene.frames(120);
    EXPECT_LT(flatDistance(a.transform().position(), start), 1e-3f) << c.name;
    EXPECT_TRUE(a.hasPath()) << c.name << " keeps its path";
    // Resets both settings whichever one the case changed. 3.5 is a walking speed that lets the
    // rest of the route finish within the time limit.
    a.speed = 3.5f, a.isStopped = false;
    EXPECT_TRUE(scene.runUntil([&] { return arrived(a); }, 20)) << c.name << " walks on when released";
  }
}

// The agent is stopped in the middle of its walk, after 30 frames, so there is speed and a path to
// preserve.
TEST_P(NavAgentWalkers, TimeScaleZeroFreezesAgents) {
  NavScene scene(kWallRoom);
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  scene.frames(30);
  scene.engine->time().timeScale = 0;
  const Vec3 frozen = a.transform().position();
  const float left = a.remainingDistance();
  scene.frames(120);
  // Exact equality is intended: with no time passing, not even a rounding step may be applied to
  // the position.
  EXPECT_EQ(a.transform().position(), frozen);
  EXPECT_EQ(a.remainingDistance(), left);
  EXPECT_TRUE(a.hasPath());
  scene.engine->time().timeScale = 1;
  EXPECT_TRUE(scene.runUntil([&] { return arrived(a); }, 20));
}

// Walks through the order a carrier follows: parent the agent, disable it, move the carrier,
// enable the agent, detach it. While disabled, the agent must leave its transform entirely to the
// parent.
TEST_P(NavAgentWalkers, DisabledWhileCarriedThenEnabledWhereItWasLeft) {
  NavScene scene(kWallRoom);
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  scene.frames(40);

  // A carrier picks the agent up: parent, then switch the agent off.
  hp::GameObject& carrier = scene.engine->createObject("Carrier");
  // The carrier starts where the agent stands, so the offset between them is zero and moving the
  // carrier puts the agent at the same point.
  carrier.transform().setPosition(a.transform().position());
  a.gameObject().setParent(&carrier);
  a.setEnabled(false);
  // Read after disabling, as the reference for the check that the agent stays put until its
  // carrier moves.
  const Vec3 pickedUp = a.transform().position();
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  // A disabled agent refuses destinations, so an order given while it is carried is not remembered
  // for later.
  EXPECT_FALSE(a.setDestination(kWallRoom.at('B')));
  scene.frames(30);
  EXPECT_EQ(a.transform().position(), pickedUp) << "nothing moves a disabled agent";

  // Carried to the south end, then let go.
  const Vec3 drop = GridLevel::centre(3, 5);
  // Moves in 60 equal steps, for example halfway at i = 30, and reaches the drop point exactly at
  // i = 60. The straight line need not follow the mesh, as a carried agent is not bound to it.
  for (int i = 1; i <= 60; ++i) {
    carrier.transform().setPosition(glm::mix(pickedUp, drop, i / 60.0f));
    scene.frames(1);
  }
  EXPECT_LT(flatDistance(a.transform().position(), drop), 1e-3f);
  // Enabled while still parented. The agent has to join the mesh at its world position, and
  // detaching it afterwards must not shift it.
  a.setEnabled(true);
  a.gameObject().setParent(nullptr);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_LT(flatDistance(a.transform().position(), drop), 0.01f) << "back on the mesh where it was left";
  // The destination from before the pick-up is gone, so whoever lets the agent go must send it on
  // again.
  EXPECT_FALSE(a.hasPath()) << "enabled without a destination";
  scene.frames(30);
  EXPECT_LT(flatDistance(a.transform().position(), drop), 0.01f);

  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  EXPECT_TRUE(scene.runUntil([&] { return arrived(a); }, 20));
}

// Warps while a walk is in progress. The old path has to be dropped, or the agent would carry on
// along a route that starts somewhere else.
TEST_P(NavAgentWalkers, WarpMovesToTheMeshAndClearsThePath) {
  NavScene scene(kWallRoom);
  scene.inCrowd = GetParam();
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  scene.frames(10);
  ASSERT_TRUE(a.warp(kWallRoom.at('B')));
  EXPECT_LT(flatDistance(a.transform().position(), kWallRoom.at('B')), 0.01f);
  EXPECT_FALSE(a.hasPath());
  // Time passes to show that no speed left over from the interrupted walk pushes the agent away
  // from its new place.
  scene.frames(30);
  EXPECT_LT(flatDistance(a.transform().position(), kWallRoom.at('B')), 0.01f);

  const Vec3 here = a.transform().position();
  // A failed warp returns false and leaves the agent standing; a coordinate that is not a number
  // is refused even when it is only the height.
  EXPECT_FALSE(a.warp({500, 0, 500}));
  EXPECT_FALSE(a.warp({0, std::nanf(""), 0}));
  EXPECT_EQ(a.transform().position(), here);
}

// Writing the transform of an enabled agent has no lasting effect, since the next frame restores
// the agent's own position. Use warp, or disable the agent first.
TEST(NavAgent, OwnsItsPositionWhileEnabled) {
  NavScene scene(kWallRoom);
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  const Vec3 start = a.transform().position();
  a.transform().setPosition(kWallRoom.at('B'));
  scene.frames(1);
  EXPECT_LT(flatDistance(a.transform().position(), start), 0.01f) << "moved through the transform, put back";
}

// A hall for two agents to meet head-on in.
const GridLevel kHall({
    "###########",
    "#.........#",
    "#W.......E#",
    "#.........#",
    "###########",
});

// One agent at each level of avoidance meets one at the highest head-on in a hall.
class NavAgentAvoidance : public ::testing::TestWithParam<hp::ObstacleAvoidance> {};

// Both agents walk the middle row of a hall three rows wide towards each other's start, so they
// meet head-on with room to step aside.
TEST_P(NavAgentAvoidance, AgentsMakeWayForEachOther) {
  NavScene scene(kHall);
  NavMeshAgent& a = scene.agent(kHall.at('W'), "A");
  NavMeshAgent& b = scene.agent(kHall.at('E'), "B");
  // Only A changes its level. B keeps the default, so even when A avoids nothing there is one
  // agent left to give way.
  a.obstacleAvoidance = GetParam();
  ASSERT_TRUE(a.setDestination(kHall.at('E')));
  ASSERT_TRUE(b.setDestination(kHall.at('W')));
  float closest = 1e9f;
  const bool done = scene.runUntil([&] { return arrived(a) && arrived(b); }, 30, [&] {
    // Keeps the smallest gap seen during the walk, because the final positions say nothing about
    // how the two passed.
    closest = std::min(closest, flatDistance(a.transform().position(), b.transform().position()));
  });
  EXPECT_TRUE(done);
  // Two radii of 0.5 touch at a distance of 1.0. The bound of 0.7 accepts a slight overlap while
  // passing but not walking through.
  EXPECT_GT(closest, 0.7f) << "two agents of radius 0.5 never walk through each other";
  EXPECT_LT(flatDistance(a.transform().position(), kHall.at('E')), 0.2f);
  EXPECT_LT(flatDistance(b.transform().position(), kHall.at('W')), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Levels, NavAgentAvoidance,
                         ::testing::Values(hp::ObstacleAvoidance::None, hp::ObstacleAvoidance::Low,
                                           hp::ObstacleAvoidance::Medium, hp::ObstacleAvoidance::Good,
                                           hp::ObstacleAvoidance::High));

// The opposite of the avoidance test: with one agent outside the crowd, neither knows of the other
// and both keep to the middle row.
TEST(NavAgent, AnAgentWalkingAloneNeitherAvoidsNorIsAvoided) {
  NavScene scene(kHall);
  // Switched between the two agent() calls, so a single scene holds one walker of each kind.
  scene.inCrowd = false;
  NavMeshAgent& alone = scene.agent(kHall.at('W'), "Alone");
  scene.inCrowd = true;
  NavMeshAgent& crowd = scene.agent(kHall.at('E'), "Crowd");
  ASSERT_TRUE(alone.setDestination(kHall.at('E')));
  ASSERT_TRUE(crowd.setDestination(kHall.at('W')));
  float closest = 1e9f;
  EXPECT_TRUE(scene.runUntil([&] { return arrived(alone) && arrived(crowd); }, 30, [&] {
    closest = std::min(closest, flatDistance(alone.transform().position(), crowd.transform().position()));
  }));
  EXPECT_LT(closest, 0.3f) << "they walk straight through each other";
}

// Builds the whole scene afresh for each run and compares every recorded position exactly. Any
// dependence on real time, addresses or leftovers of the first run would show as a difference.
TEST(NavAgent, SameScenarioSameWalk) {
  auto walk = [] {
    NavScene scene(kWallRoom);
    NavMeshAgent& a = scene.agent(kWallRoom.at('A'), "A");
    NavMeshAgent& b = scene.agent(kWallRoom.at('B'), "B");
    a.setDestination(kWallRoom.at('B'));
    b.setDestination(kWallRoom.at('A'));
    std::vector<Vec3> trace;
    // Runs four seconds regardless of arrival, so both traces cover the same span, including the
    // part where the two agents meet.
    scene.runUntil([] { return false; }, 4, [&] { trace.push_back(a.transform().position()); });
    return trace;
  };
  EXPECT_EQ(walk(), walk());
}

// Takes the surface away during a walk, as a scene change does, and then offers a new one. The
// agent must survive the time between without touching the mesh that is gone.
TEST(NavAgent, LosesTheMeshWithItsSurfaceAndWaitsOffIt) {
  NavScene scene(kWallRoom);
  NavMeshAgent& a = scene.agent(kWallRoom.at('A'));
  ASSERT_TRUE(a.setDestination(kWallRoom.at('B')));
  scene.frames(10);
  scene.engine->destroy(*scene.levelObject);
  // Asked in the same frame, the agent already reads as off the mesh.
  EXPECT_FALSE(a.hasPath());
  // Without a mesh the queries give neutral answers, a distance of 0 and an invalid status. A
  // remaining distance of 0 alone is therefore no proof of arrival.
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_EQ(a.pathStatus(), NavPathStatus::Invalid);
  scene.frames(1);
  // After one frame the navigation system has dropped the mesh too, so new requests fail instead
  // of using old data.
  EXPECT_EQ(scene.engine->system<hp::NavigationSystem>().mesh(), nullptr);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.setDestination(kWallRoom.at('B')));
  const Vec3 here = a.transform().position();
  scene.frames(10);
  EXPECT_EQ(a.transform().position(), here);

  // The next scene's surface takes it on.
  hp::GameObject& level = scene.engine->createObject("Level2");
  // An empty string from build means success. The waiting agent joins at once, without a frame in
  // between, but needs a new destination because its old path is lost.
  ASSERT_EQ(level.addComponent<hp::NavMeshSurface>().build(kWallRoom.input), "");
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_TRUE(a.setDestination(kWallRoom.at('B')));
  EXPECT_TRUE(scene.runUntil([&] { return arrived(a); }, 20));
}

// The agent starts 300 units out, far from any mesh. Ten frames must produce one warning, not one
// per frame.
TEST(NavAgent, OffTheMeshItWarnsOnceAndJoinsWhenAMeshComesNear) {
  NavScene scene(kWallRoom);
  const auto mark = hp::Log::get().mark();
  NavMeshAgent& a = scene.agent({300, 0, 300});
  scene.frames(10);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_EQ(hp::Log::get().count("waits off the navigation mesh", mark), 1u);
  // Moved while disabled and then enabled again, so the agent looks for the mesh at its new
  // position.
  a.setEnabled(false);
  a.transform().setPosition(kWallRoom.at('A'));
  a.setEnabled(true);
  EXPECT_TRUE(a.isOnNavMesh());
}

// Bool() supplies false and true, and walkerName turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(Walkers, NavAgentWalkers, ::testing::Bool(), hp::test::walkerName);

}  // namespace

namespace {

// The crowd holds what its surface asks for, more or fewer than it used to hold, and the next agent
// waits off the mesh saying so.
TEST(NavCrowd, HoldsAsManyAgentsAsItsSurfaceAsks) {
  // Tries a tiny, a small and a larger crowd, so a fixed size in the code could not pass all
  // three.
  for (int capacity : {1, 5, 40}) {
    SCOPED_TRACE(capacity);
    auto engine = hp::test::makeEngine();
    auto& surface = engine->createObject("Level").addComponent<hp::NavMeshSurface>();
    // Set before build, which is when the surface sets up its crowd.
    surface.crowdCapacity = capacity;
    ASSERT_EQ(surface.build(kWallRoom.input), "");
    std::vector<NavMeshAgent*> agents;
    // The loop runs one past the capacity on purpose: for a capacity of 5 it makes six agents, and
    // the last is the one to be turned away.
    for (int i = 0; i <= capacity; ++i) {
      hp::GameObject& g = engine->createObject("Agent " + std::to_string(i));
      // Alternates between the two marked cells and shifts each agent by up to 0.95, which keeps
      // all of them on the floor. They may overlap, as only membership is tested.
      g.transform().setPosition(kWallRoom.at(i % 2 ? 'A' : 'B') + Vec3{0.05f * float(i % 20), 0, 0});
      // Deactivated before the component is added, so the extra agent does not ask for a place
      // until the others are known to have theirs.
      if (i == capacity) g.setActive(false);
      agents.push_back(&g.addComponent<NavMeshAgent>());
    }
    for (int i = 0; i < capacity; ++i) EXPECT_TRUE(agents[std::size_t(i)]->isOnNavMesh()) << i;
    const auto mark = hp::Log::get().mark();
    // Activating it makes it ask for a place. The mark was taken just before, so the message found
    // must come from this attempt.
    agents.back()->gameObject().setActive(true);
    EXPECT_FALSE(agents.back()->isOnNavMesh());
    EXPECT_TRUE(hp::Log::get().contains("the crowd is full (" + std::to_string(capacity) + " agents)", mark));
  }
}

}  // namespace

// Building the navigation mesh from level geometry, the queries the level loader and bots ask, and
// carving obstacles straight on the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "tests/nav/nav_fixture.h"

namespace {

using hp::NavArea;
using hp::NavMesh;
using hp::NavMeshBuildInput;
using hp::Vec3;
using hp::test::GridLevel;

// Two rooms joined by a door in the wall between them, and an island across a gap.
const GridLevel kRooms({
    "############  ####",
    "#A....#....B#  #I#",
    "#.....#.....#  #.#",
    "#...........#  #.#",
    "#.....#.....#  ###",
    "############      ",
});

// Each case spoils a fresh copy of the sound kRooms input in one place, so a refused build can
// only come from that change. The order of the cases does not matter.
TEST(NavMeshBuild, BadInputGivesOneLineAndNoMesh) {
  struct Case {
    const char* name;
    std::function<void(NavMeshBuildInput&)> spoil;
    const char* says;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN has cases of its own because a comparison with it is false: a check written as cellHeight
  // <= 0 would let it pass. The "no triangles" case clears the areas along with the indices, so
  // the two counts still agree and the mismatch message cannot come first.
  const Case cases[] = {
      {"zero cell size", [](auto& in) { in.settings.cellSize = 0; }, "cellSize must be > 0"},
      {"NaN cell height", [&](auto& in) { in.settings.cellHeight = nan; }, "cellHeight must be > 0"},
      {"negative radius", [](auto& in) { in.settings.agentRadius = -1; }, "agentRadius must be >= 0"},
      {"low agent", [](auto& in) { in.settings.agentHeight = 0.2f; }, "agentHeight must be at least 3 cellHeight"},
      {"vertical slope", [](auto& in) { in.settings.agentMaxSlope = 90; }, "agentMaxSlope must be in [0, 90)"},
      {"huge tiles", [](auto& in) { in.settings.tileSize = 300; }, "tileSize must be in 16..255"},
      {"no obstacles", [](auto& in) { in.settings.maxObstacles = 0; }, "maxObstacles must be >= 1"},
      {"no triangles", [](auto& in) { in.indices.clear(), in.areas.clear(); }, "no triangles"},
      {"torn triangle", [](auto& in) { in.indices.pop_back(); }, "not a whole number of triangles"},
      {"index out of range", [](auto& in) { in.indices[4] = 99999; }, "index 4 refers to vertex 99999"},
      {"areas mismatch", [](auto& in) { in.areas.pop_back(); }, "areas for"},
      {"NaN vertex", [&](auto& in) { in.vertices[3].y = nan; }, "vertex 3 is not a finite point"},
      {"stray far vertex", [](auto& in) { in.vertices[0].x = -1e9f; }, "raise tileSize or cellSize"},
      {"nothing walkable", [](auto& in) { in.areas.assign(in.areas.size(), NavArea::Blocking); },
       "no walkable surface"},
  };
  for (const Case& c : cases) {
    NavMeshBuildInput in = kRooms.input;
    c.spoil(in);
    hp::NavMeshBuild b = NavMesh::build(in);
    EXPECT_EQ(b.mesh, nullptr) << c.name;
    EXPECT_NE(b.error.find(c.says), std::string::npos) << c.name << ": " << b.error;
    EXPECT_EQ(b.error.find('\n'), std::string::npos) << c.name;
    // Searching backwards from position 0 can only match at the very start, so this asks for the
    // prefix and not just for the words somewhere in the error.
    EXPECT_EQ(b.error.rfind("navigation mesh: ", 0), 0u) << c.name;
  }
}

TEST(NavMeshBuild, FloorFacingDownIsNotWalkable) {
  NavMeshBuildInput in;
  in.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  // (v1 - v0) x (v2 - v0) = (10,0,0) x (10,0,10) = (0,-100,0), so the floor faces down.
  in.indices = {0, 1, 2, 0, 2, 3};  // wound so the normal points down
  EXPECT_NE(NavMesh::build(in).error.find("no walkable surface"), std::string::npos);
  // Swapping the last two corners of each triangle turns the normal to (0,+100,0). Vertices stay
  // as they were, so winding alone decides whether there is a mesh.
  in.indices = {0, 2, 1, 0, 3, 2};
  EXPECT_NE(NavMesh::build(in).mesh, nullptr);
}

TEST(NavMeshBuild, SameInputSameMesh) {
  auto a = hp::test::buildMesh(kRooms), b = hp::test::buildMesh(kRooms);
  ASSERT_TRUE(a && b);
  EXPECT_GT(a->polygonCount(), 0);
  EXPECT_EQ(a->polygonCount(), b->polygonCount());
  // Paths are compared point by point with exact equality: two builds of one input must agree to
  // the last bit, not just roughly.
  const auto pa = a->findPath(kRooms.at('A'), kRooms.at('B')), pb = b->findPath(kRooms.at('A'), kRooms.at('B'));
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]);
}

// A level's mesh is built once and each game carves a copy: the copy must walk alike and carve alone.
TEST(NavMeshBuild, ACopyWalksLikeItsOriginalAndCarvesOnItsOwn) {
  auto original = hp::test::buildMesh(kRooms);
  ASSERT_TRUE(original);
  auto copy = original->copy();
  ASSERT_TRUE(copy);
  // The door cell is centred on (13, 0, 7) and spans z 6 to 8. A cylinder of radius 1 there
  // reaches both door posts, and the door is the only link between the rooms.
  const Vec3 a = kRooms.at('A'), b = kRooms.at('B'), door = GridLevel::centre(6, 3);
  EXPECT_EQ(copy->polygonCount(), original->polygonCount());
  EXPECT_EQ(copy->findPath(a, b), original->findPath(a, b));
  EXPECT_EQ(copy->findPath(a, kRooms.at('I')), original->findPath(a, kRooms.at('I')));
  // An id of 0 means the obstacle was refused. The cut shows in queries only after
  // updateObstacles, which returns true when it rebuilt something.
  ASSERT_NE(copy->addCylinder(door, 1, 2), 0u);
  EXPECT_TRUE(copy->updateObstacles());
  EXPECT_FALSE(copy->reachable(a, b));
  EXPECT_TRUE(original->reachable(a, b));
  EXPECT_TRUE(original->copy()->reachable(a, b)) << "a later copy starts uncarved";
  original.reset();  // the copy owns all it walks on
  EXPECT_FALSE(copy->reachable(a, b));
  // This point (5, 0, 7) lies in the same room as A. It shows that the copy still answers from a
  // working mesh, and that the false above comes from the closed door.
  EXPECT_TRUE(copy->reachable(a, GridLevel::centre(2, 3)));
}

// Builds one walled room for 3 cell sizes and 21 wall positions, 63 meshes in all, and checks that
// every sampled point with mesh under it can be reached from the room's middle part.
TEST(NavMeshBuild, RoomsStayWholeWhereverTheirWallsMeetTheTiles) {
  // Walls on round coordinates used to fall on a cell boundary that neighbouring tiles rounded
  // differently, leaving a strip along the tile edge cut off from the rest of the room.
  for (float cellSize : {0.2f, 0.25f, 0.3f})
    for (int k = 190; k <= 210; ++k) {
      // Counting in whole tenths gives walls at 19.0, 19.1 up to 21.0 without adding up rounding
      // errors from one step to the next.
      const float w = k / 10.0f;
      NavMeshBuildInput in;
      in.settings.cellSize = cellSize;
      in.addBox({0, -0.2f, 0}, {w + 2, 0, 14}, NavArea::Walkable);
      in.addBox({0, 0, 0}, {2, 2, 14});
      in.addBox({w, 0, 0}, {w + 2, 2, 14});
      in.addBox({0, 0, 0}, {w + 2, 2, 2});
      in.addBox({0, 0, 12}, {w + 2, 2, 14});
      auto mesh = NavMesh::build(in).mesh;
      ASSERT_TRUE(mesh);
      // With only 0.01 to search sideways, a query cannot snap over to a neighbouring piece of
      // floor and so hide a strip that is cut off.
      const Vec3 tiny{0.01f, 1, 0.01f};
      // Samples too close to a wall have no mesh under them and are skipped. Those that have some
      // must connect to (6, 0, 7).
      for (float x = 2; x < w; x += 0.25f)
        for (float z = 2; z < 12; z += 1)
          if (mesh->nearestPoint({x, 0, z}, tiny)) {
            EXPECT_TRUE(mesh->reachable({6, 0, 7}, {x, 0, z}, tiny))
                << cellSize << " wall " << w << " at " << x << "," << z;
          }
    }
}

TEST(NavMeshBuild, CellSizeIsUsedAsAWholeNumberOf64ths) {
  GridLevel level({"####", "#..#", "####"});
  level.input.settings.cellSize = 0.2f;
  auto mesh = hp::test::buildMesh(level);
  ASSERT_TRUE(mesh);
  // 0.2 * 64 = 12.8, which becomes 13, so the mesh reports 13/64 = 0.203125. Sixty-fourths are
  // exact in a float, which is why plain equality works here.
  EXPECT_EQ(mesh->settings().cellSize, 13.0f / 64);
}

TEST(NavMeshQuery, NearestPointAndReachable) {
  auto mesh = hp::test::buildMesh(kRooms);
  ASSERT_TRUE(mesh);
  const Vec3 a = kRooms.at('A'), b = kRooms.at('B'), island = kRooms.at('I');
  // The wall cell spans x 12 to 14, so its middle at x = 13 is a full unit from either face, and
  // the walkable mesh starts further off still by the agent's radius.
  const Vec3 inWall = GridLevel::centre(6, 1), outside = {100, 0, 100};

  ASSERT_TRUE(mesh->nearestPoint(a));
  EXPECT_LT(hp::test::flatDistance(*mesh->nearestPoint(a), a), 0.01f);
  EXPECT_FALSE(mesh->nearestPoint(inWall)) << "a wall's middle is further than a step from the floor";
  ASSERT_TRUE(mesh->nearestPoint(inWall, NavMesh::kSnapExtent));
  // Snapping may pick either side of the wall, so the test asks only that the point found is not
  // in a wall cell.
  EXPECT_NE(kRooms.cellAt(*mesh->nearestPoint(inWall, NavMesh::kSnapExtent)), '#');
  EXPECT_FALSE(mesh->nearestPoint(outside, NavMesh::kSnapExtent));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A is (3, 0, 3), so these calls spoil one coordinate of a good query at a time, and once the
  // search extent. Each must come back empty or false.
  EXPECT_FALSE(mesh->nearestPoint({nan, 0, 3}, NavMesh::kSnapExtent));
  EXPECT_FALSE(mesh->nearestPoint(a, {nan, 1, 1}));
  EXPECT_FALSE(mesh->reachable(a, {3, nan, 3}));
  EXPECT_TRUE(mesh->findPath(a, {3, 0, nan}).empty());

  EXPECT_TRUE(mesh->reachable(a, b));
  EXPECT_TRUE(mesh->reachable(b, a));
  EXPECT_FALSE(mesh->reachable(a, island)) << "the island is across a gap";
  EXPECT_FALSE(mesh->reachable(a, inWall));
  EXPECT_FALSE(mesh->reachable(a, outside));
}

TEST(NavMeshQuery, PathGoesThroughTheDoor) {
  auto mesh = hp::test::buildMesh(kRooms);
  ASSERT_TRUE(mesh);
  const Vec3 a = kRooms.at('A'), b = kRooms.at('B');
  const auto path = mesh->findPath(a, b);
  // A and B both lie at z = 3 and the wall fills x 12 to 14 there, so a valid path needs at least
  // one corner between its two ends.
  ASSERT_GE(path.size(), 3u) << "a straight line would cross the wall";
  EXPECT_LT(hp::test::flatDistance(path.front(), a), 0.01f);
  EXPECT_LT(hp::test::flatDistance(path.back(), b), 0.01f);
  // Walks along each segment in steps of a twentieth and looks up the grid cell below, since
  // corners on free floor do not prove that the line between them is free.
  for (std::size_t i = 1; i < path.size(); ++i)
    for (float t = 0; t <= 1; t += 0.05f)
      EXPECT_NE(kRooms.cellAt(glm::mix(path[i - 1], path[i], t)), '#') << "segment " << i << " at " << t;
}

TEST(NavMeshQuery, PathTowardsAnIslandEndsAtTheNearestReachablePoint) {
  auto mesh = hp::test::buildMesh(kRooms);
  ASSERT_TRUE(mesh);
  const auto path = mesh->findPath(kRooms.at('A'), kRooms.at('I'));
  // A goal that cannot be reached still gives a path, which stops short. Only a start off the mesh
  // gives an empty one, as the last check shows.
  ASSERT_GE(path.size(), 2u);
  const Vec3 end = path.back();
  // The east room's far corner is closest to the island: x just inside the east wall, z near row 1.
  EXPECT_GT(end.x, 11 * GridLevel::kCell);
  // Row 1 spans z 2 to 4, so the limit is 4.1.
  EXPECT_LT(end.z, 2 * GridLevel::kCell + 0.1f);
  EXPECT_FALSE(mesh->reachable(path.front(), kRooms.at('I')));
  EXPECT_EQ(mesh->findPath({100, 0, 100}, kRooms.at('A')).size(), 0u);
}

// True when no mesh lies within 0.05 sideways of p. A wall or a point off the level gives true as
// well, so use it only for points that are floor when nothing is carved.
bool carvedAt(const NavMesh& mesh, Vec3 p) { return !mesh.nearestPoint(p, {0.05f, 1, 0.05f}); }

TEST(NavMeshObstacles, CarveTheirShapeGrownByTheAgentRadiusUntilRemoved) {
  const GridLevel hall({
      "##########",
      "#........#",
      "#........#",
      "#........#",
      "#........#",
      "#........#",
      "##########",
  });
  auto mesh = hp::test::buildMesh(hall);
  ASSERT_TRUE(mesh);
  const Vec3 c{10, 0, 7};
  const float r = mesh->settings().agentRadius;
  struct Case {
    const char* name;
    std::function<NavMesh::ObstacleId()> add;
    std::vector<Vec3> carved, free;
  };
  // The probes sit 0.4 inside and 0.5 outside the grown edge, because a cut follows whole cells
  // and not the exact outline. A box at 90 degrees looks the same whichever way it turned; only
  // the 45 degree case fixes the direction, with the long side running towards +x and -z. Its
  // probes are 2.83 from the centre, within the half length of 3 but far past the half width of
  // 0.5.
  const Case cases[] = {
      {"cylinder", [&] { return mesh->addCylinder(c, 1, 2); },
       {c, c + Vec3{1 + r - 0.4f, 0, 0}, c + Vec3{0, 0, -(1 + r - 0.4f)}},
       {c + Vec3{1 + r + 0.5f, 0, 0}, c + Vec3{0, 0, 1 + r + 0.5f}}},
      {"box along x", [&] { return mesh->addBox(c, {3, 1, 0.5f}, 0); },
       {c + Vec3{3 + r - 0.4f, 0, 0}},
       {c + Vec3{0, 0, 0.5f + r + 0.5f}}},
      {"box turned to z", [&] { return mesh->addBox(c, {3, 1, 0.5f}, 90); },
       {c + Vec3{0, 0, 3 + r - 0.4f}},
       {c + Vec3{0.5f + r + 0.5f, 0, 0}}},
      {"box turned 45 degrees", [&] { return mesh->addBox(c, {3, 1, 0.5f}, 45); },
       {c + Vec3{2, 0, -2}},
       {c + Vec3{2, 0, 2}}},
  };
  for (const Case& k : cases) {
    // The obstacle is added here and not when the table is made, so that just one is on the mesh
    // at a time.
    const NavMesh::ObstacleId id = k.add();
    ASSERT_NE(id, 0u) << k.name;
    EXPECT_TRUE(mesh->updateObstacles()) << k.name;
    for (Vec3 p : k.carved) EXPECT_TRUE(carvedAt(*mesh, p)) << k.name << " should carve " << p.x << "," << p.z;
    for (Vec3 p : k.free) EXPECT_FALSE(carvedAt(*mesh, p)) << k.name << " should leave " << p.x << "," << p.z;
    mesh->removeObstacle(id);
    EXPECT_TRUE(mesh->updateObstacles());
    // Points that were cut must be floor again, which also leaves a whole mesh for the next case.
    for (Vec3 p : k.carved) EXPECT_FALSE(carvedAt(*mesh, p)) << k.name << " removed";
  }
  EXPECT_FALSE(mesh->updateObstacles()) << "nothing left to rebuild";
}

// Carving on a worker: the mesh stays as it was until the rebuild lands, then it is the mesh that
// carving at once gives; an obstacle change lands a running rebuild first.
TEST(NavMeshObstacles, ARebuildBesideTheFrameLandsWhatCarvingAtOnceGives) {
  auto original = hp::test::buildMesh(kRooms);
  ASSERT_TRUE(original);
  auto now = original->copy(), later = original->copy();
  const Vec3 a = kRooms.at('A'), b = kRooms.at('B'), door = GridLevel::centre(6, 3);
  // Compares the two meshes by polygon count, by whether the door is open and by the exact path
  // towards the island, which ends in the east room or, with the door shut, in the west one.
  auto sameMesh = [&](const char* when) {
    EXPECT_EQ(later->polygonCount(), now->polygonCount()) << when;
    EXPECT_EQ(later->reachable(a, b), now->reachable(a, b)) << when;
    EXPECT_EQ(later->findPath(a, kRooms.at('I')), now->findPath(a, kRooms.at('I'))) << when;
  };
  const NavMesh::ObstacleId cut = now->addCylinder(door, 1, 2), cutLater = later->addCylinder(door, 1, 2);
  ASSERT_TRUE(now->updateObstacles());
  ASSERT_FALSE(now->reachable(a, b));
  later->startObstacleUpdate();
  EXPECT_TRUE(later->reachable(a, b)) << "nothing lands before the rebuild is finished";
  EXPECT_TRUE(later->finishObstacleUpdate());
  sameMesh("carved");
  EXPECT_FALSE(later->finishObstacleUpdate()) << "nothing left to land";

  now->removeObstacle(cut);
  ASSERT_TRUE(now->updateObstacles());
  later->removeObstacle(cutLater);
  later->startObstacleUpdate();
  // The removal of the door's obstacle is still being rebuilt at this point. Adding another
  // obstacle has to land it first, so the door is open in the next check without a call to
  // finishObstacleUpdate.
  const NavMesh::ObstacleId elsewhere = later->addCylinder(kRooms.at('I'), 0.5f, 2);  // lands the door first
  ASSERT_NE(elsewhere, 0u);
  EXPECT_TRUE(later->reachable(a, b));
  EXPECT_TRUE(later->finishObstacleUpdate()) << "the tiles that came in with the change count";
  // Both meshes must be free of obstacles before they are compared.
  later->removeObstacle(elsewhere);
  EXPECT_TRUE(later->updateObstacles());
  sameMesh("uncarved");
}

TEST(NavMeshObstacles, MoreThanTheLimitAreRefusedWithAnError) {
  GridLevel hall({"######", "#....#", "#....#", "######"});
  hall.input.settings.maxObstacles = 2;
  auto mesh = hp::test::buildMesh(hall);
  ASSERT_TRUE(mesh);
  // The mark limits the search below to lines logged from here on, so messages from earlier tests
  // cannot satisfy it.
  const auto mark = hp::Log::get().mark();
  EXPECT_NE(mesh->addCylinder({3, 0, 3}, 0.3f, 2), 0u);
  EXPECT_NE(mesh->addCylinder({6, 0, 3}, 0.3f, 2), 0u);
  // Two obstacles fill the limit of 2 although neither has been carved yet, so the third gets id
  // 0.
  EXPECT_EQ(mesh->addCylinder({9, 0, 3}, 0.3f, 2), 0u);
  EXPECT_TRUE(hp::Log::get().contains("raise maxObstacles", mark));
}

}  // namespace

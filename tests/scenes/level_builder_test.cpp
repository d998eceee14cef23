// The school built into a scene: tagged volumes where the file puts them, solid walls that rays and
// bodies meet, exit walls that game code opens, meshes for every surface, and the navigation mesh.
#include <gtest/gtest.h>

#include <set>

#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "scenes/level/level_builder.h"
#include "scenes/level/level_validate.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/small_level.h"

namespace {

using hp::GameObject;
using hp::Ref;
using hp::Vec3;
using namespace hp::level;

struct School {
  std::unique_ptr<hp::Engine> engine = hp::test::makeEngine();
  LevelData level = loadLevel(HP_SOURCE_DIR "/data/levels/school.txt");
  LevelObjects objects = buildLevel(*engine, level);
};

// Counts the trigger volumes it enters, by the other object.
class Probe : public hp::Component {
 public:
  void onTriggerEnter(hp::Collider& other) override { entered.push_back({&other.gameObject(), other.gameObject().tag()}); }
  std::vector<std::pair<GameObject*, std::string>> entered;
};

void expectAt(const Ref<GameObject>& g, Vec3 where) {
  ASSERT_TRUE(g);
  Vec3 p = g->transform().position();
  EXPECT_NEAR(p.x, where.x, 1e-4f) << g->path();
  EXPECT_NEAR(p.y, where.y, 1e-4f) << g->path();
  EXPECT_NEAR(p.z, where.z, 1e-4f) << g->path();
}

void expectTrigger(const Ref<GameObject>& g, const char* tag) {
  ASSERT_TRUE(g);
  EXPECT_EQ(g->tag(), tag) << g->path();
  auto* c = g->getComponent<hp::Collider>();
  ASSERT_NE(c, nullptr) << g->path();
  EXPECT_TRUE(c->isTrigger()) << g->path();
}

TEST(LevelBuilder, PointsAndTaggedVolumesStandWhereTheFilePutsThem) {
  School s;
  const LevelData& l = s.level;
  const LevelObjects& o = s.objects;
  struct Expect {
    const std::vector<Ref<GameObject>>& objects;
    const std::vector<Point>& points;
    const char* tag;  // null: a plain point
  };
  for (const Expect& x : {Expect{o.notebooks, l.notebooks, "Notebook"}, Expect{o.exits, l.exits, "ExitDoor"},
                          Expect{o.pickups, l.pickups, "Boost"}, Expect{o.teleports, l.teleports, nullptr},
                          Expect{o.wanderer.points, l.wandererRoute, nullptr}, Expect{o.mop.points, l.mopRoute, nullptr},
                          Expect{o.jumpRope.points, l.jumpRopeRoute, nullptr}}) {
    ASSERT_EQ(x.objects.size(), x.points.size());
    for (std::size_t i = 0; i < x.points.size(); ++i) {
      expectAt(x.objects[i], l.center(x.points[i].cell));
      if (x.tag) expectTrigger(x.objects[i], x.tag);
    }
  }
  for (int d = 0; d < 3; ++d) expectAt(o.teacherSpawns[d], l.center(l.teacherSpawns[d].cell));
  // A spawn's facing turns its object: north is +Z, east +X, up the page and to the right.
  const Vec3 ahead[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
  for (int d = 0; d < 3; ++d)
    EXPECT_LT(distance(o.teacherSpawns[d]->transform().forward(), ahead[int(l.teacherFacings[d])]), 1e-4f) << d;
  expectAt(o.studentStart, l.center(l.studentStart.cell));
  expectAt(o.mopHome, l.center(l.mopHome.cell));
  // Lists are their parents' children in order, as the game's components collect them.
  for (auto [parent, list] : {std::pair{o.notebooksParent, &o.notebooks}, std::pair{o.exitsParent, &o.exits},
                              std::pair{o.giftsContainer, &o.pickups}, std::pair{o.wanderer.parent, &o.wanderer.points},
                              std::pair{o.mop.parent, &o.mop.points}, std::pair{o.jumpRope.parent, &o.jumpRope.points}}) {
    const auto& children = parent->transform().children();
    ASSERT_EQ(children.size(), list->size()) << parent->path();
    for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(&children[i]->gameObject(), (*list)[i].get());
  }
  // An exit is named by the index of the wall that closes it.
  for (std::size_t i = 0; i < o.exits.size(); ++i) EXPECT_EQ(o.exits[i]->name(), std::to_string(i));
}

TEST(LevelBuilder, RoomEntrancesLeadToTheirSodaPointAndDoorsSpanTheirCells) {
  School s;
  ASSERT_EQ(s.objects.roomEntrances.size(), s.level.entrances.size());
  for (std::size_t i = 0; i < s.level.entrances.size(); ++i) {
    const Ref<GameObject>& en = s.objects.roomEntrances[i];
    expectTrigger(en, "RoomEnter");
    ASSERT_FALSE(en->transform().children().empty());
    Ref<GameObject> soda = &en->transform().children().front()->gameObject();
    expectAt(soda, s.level.center(s.level.rooms[s.level.entrances[i].room].cell));
  }
  ASSERT_EQ(s.objects.doors.size(), s.level.doors.size());
  for (std::size_t i = 0; i < s.level.doors.size(); ++i) {
    expectTrigger(s.objects.doors[i], "Door");
    auto* box = s.objects.doors[i]->getComponent<hp::BoxCollider>();
    const CellRect& cells = s.level.doors[i];
    EXPECT_FLOAT_EQ(box->size().x, float(cells.cols) * s.level.cellSize);
    EXPECT_FLOAT_EQ(box->size().z, float(cells.rows) * s.level.cellSize);
  }
}

TEST(LevelBuilder, ABodyWalkingIntoEachVolumeMeetsItsTag) {
  School s;
  auto& probeObject = s.engine->createObject("Probe");
  probeObject.addComponent<hp::CapsuleCollider>().setRadius(0.4f);
  probeObject.addComponent<hp::Rigidbody>().setKinematic(true);
  auto& probe = probeObject.addComponent<Probe>();
  std::vector<Ref<GameObject>> volumes;
  for (auto* list : {&s.objects.notebooks, &s.objects.exits, &s.objects.doors, &s.objects.roomEntrances, &s.objects.pickups})
    volumes.insert(volumes.end(), list->begin(), list->end());
  for (const Ref<GameObject>& v : volumes) {
    probe.entered.clear();
    probeObject.transform().setPosition(v->transform().position() + Vec3{0, 1, 0});
    hp::test::run(*s.engine, 3);
    bool met = false;
    for (auto& [what, tag] : probe.entered) met |= what == v.get() && tag == v->tag();
    EXPECT_TRUE(met) << v->path();
  }
}

TEST(LevelBuilder, WallsStopRaysThatPassThroughTriggers) {
  School s;
  auto& physics = s.engine->system<hp::PhysicsWorld>();
  // The student starts in the middle corridor with a wall 1.25 units to the west (half a cell).
  Vec3 eye = s.level.center(s.level.studentStart.cell) + Vec3{0, 1, 0};
  auto hit = physics.raycast(eye, {-1, 0, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 0.5f * s.level.cellSize, 1e-3f);
  EXPECT_EQ(hit->collider->gameObject().name(), "Walls");
  // Straight down meets the ground, not the student's own start volume or anything else.
  auto down = physics.raycast(eye, {0, -1, 0}, 10);
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->distance, 1.0f, 1e-3f);
}

TEST(LevelBuilder, AnExitWallIsSolidUntilGameCodeOpensIt) {
  School s;
  auto& physics = s.engine->system<hp::PhysicsWorld>();
  ASSERT_EQ(s.objects.exitWalls.size(), s.objects.exits.size());
  for (std::size_t i = 0; i < s.objects.exits.size(); ++i) {
    GameObject& wall = *s.objects.exitWalls[i];
    ASSERT_NE(wall.getComponent<hp::MeshRenderer>(), nullptr);
    Vec3 from = s.objects.exits[i]->transform().position() + Vec3{0, 1, 0};
    Vec3 dir = wall.transform().position() + Vec3{0, 1, 0} - from;
    auto closed = physics.raycast(from, dir, 20);
    ASSERT_TRUE(closed);
    EXPECT_EQ(&closed->collider->gameObject(), &wall);
    wall.getComponent<hp::BoxCollider>()->setEnabled(false);
    auto open = physics.raycast(from, dir, 20);
    ASSERT_TRUE(open);  // the invisible bounds around the map
    EXPECT_EQ(open->collider->gameObject().name(), "Bounds");
    EXPECT_GT(open->distance, closed->distance);
  }
}

TEST(LevelBuilder, EverySurfaceIsDrawnAndTheFloorCoversEveryWalkableCell) {
  School s;
  const std::set<std::string> kinds{"floor_hall", "floor_room", "floor_door", "wall",
                                    "desk",       "exit_wall",  "notebook",   "pickup"};
  std::set<std::string> seen;
  float floorArea = 0;
  std::vector<GameObject*> open{s.objects.root.get()};
  while (!open.empty()) {
    GameObject* g = open.back();
    open.pop_back();
    for (auto* c : g->transform().children()) open.push_back(&c->gameObject());
    auto* r = g->getComponent<hp::MeshRenderer>();
    if (!r) continue;
    ASSERT_TRUE(r->mesh && r->material) << g->path();
    EXPECT_GT(r->mesh->triangleCount(), 0u) << g->path();
    EXPECT_TRUE(kinds.count(r->material->name())) << r->material->name();
    seen.insert(r->material->name());
    if (r->material->name().rfind("floor_", 0) != 0) continue;
    const auto& p = r->mesh->positions;
    for (std::size_t i = 0; i + 3 < p.size(); i += 24)  // each box: its top face comes first
      floorArea += (p[i + 2].x - p[i].x) * (p[i + 1].z - p[i].z);
  }
  EXPECT_EQ(seen, kinds);
  int walkableCells = 0;
  for (auto t : s.level.tiles) walkableCells += walkable(t);
  EXPECT_NEAR(floorArea, float(walkableCells) * s.level.cellSize * s.level.cellSize, 0.01f);
}

TEST(LevelBuilder, TheNavigationMeshReachesEveryPoint) {
  School s;
  ASSERT_TRUE(s.objects.navSurface);
  hp::NavMesh* mesh = s.objects.navSurface->mesh();
  ASSERT_NE(mesh, nullptr);
  Vec3 start = s.level.center(s.level.studentStart.cell);
  forEachPoint(s.level, [&](const std::string& what, const Point& p) {
    EXPECT_TRUE(mesh->reachable(start, s.level.center(p.cell))) << what;
  });
  // Walls and desks are not walked on.
  EXPECT_FALSE(mesh->nearestPoint(s.level.center({0, 0})));
}

// The school file's nav.tile and nav.crowd reach the mesh and the crowd, and a level that changes them
// gets a mesh of its own rather than the one kept for the school.
TEST(LevelBuilder, TheLevelSetsTheMeshTilesAndTheCrowdCapacity) {
  School s;
  for (auto [tile, crowd] : {std::pair{s.level.navTile, s.level.crowdCapacity}, std::pair{20, 5}}) {
    auto engine = hp::test::makeEngine();
    LevelData level = s.level;
    level.navTile = tile;
    level.crowdCapacity = crowd;
    LevelObjects objects = buildLevel(*engine, level);
    ASSERT_NE(objects.navSurface->mesh(), nullptr);
    EXPECT_EQ(objects.navSurface->mesh()->settings().tileSize, tile);
    EXPECT_EQ(engine->system<hp::NavigationSystem>().crowdCapacity(), crowd);
  }
}

// Reachable cell by cell, but a gap of one 1.2-unit cell is too narrow for an agent of radius 0.5:
// only the navigation mesh knows.
TEST(LevelBuilder, APointTheNavigationMeshCannotReachIsRefusedBeforeAnythingIsBuilt) {
  const std::string text = hp::test::levelText({.settings = "cell = 1.2\n", .grid = R"(##########
#.a.#...xE
#.s.....b#
#123#....#
##########
)"});
  LevelData level = parseLevel(text, "narrow.txt");
  validateLevel(level);  // fine on the grid
  auto engine = hp::test::makeEngine();
  auto before = engine->objectCount();
  try {
    buildLevel(*engine, level);
    FAIL() << "built";
  } catch (const hp::DataError& e) {
    EXPECT_STREQ(e.what(), "narrow.txt:7:9: notebook 'b' cannot be reached from the student's start");
  }
  EXPECT_EQ(engine->objectCount(), before);
}

}  // namespace

/*
 * Turns parsed level data into scene objects in two stages. First the static geometry and a
 * checked navigation mesh are worked out once per level content and kept in a small process-wide
 * list guarded by a mutex. Then a builder creates the object tree under "Level", using its own
 * copy of that mesh, and returns references to the objects the scene has to wire. The refusals
 * thrown here all come before the first object is created, so a level they reject leaves no
 * half-built tree behind.
 */
#include "scenes/level/level_builder.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/collider.h"
#include "scenes/level/level_geometry.h"
#include "scenes/level/level_validate.h"

namespace hp::level {
namespace {

// Each room's floor is tinted a little differently, so a player tells the rooms apart.
Color roomTint(int room) {
  // The index picks a shade and its parity shifts the blue, so the pattern repeats after ten
  // rooms. Room 3 gets 0.82 on red and green and, being odd, 0.82 * 1.1 = 0.902 on blue. The index
  // must not be negative, since it selects an array element.
  static constexpr float kShade[] = {1.0f, 0.9f, 1.08f, 0.82f, 0.95f};
  Color c = colorOf(Surface::RoomFloor);
  float k = kShade[room % 5];
  return {c.r * k, c.g * k, c.b * k * (room % 2 ? 1.1f : 0.95f), 1};
}

// Bakes the mesh and refuses a level whose points cannot be walked to. A failed bake belongs to no
// single cell, so its message names the first map row, column 1.
std::unique_ptr<NavMesh> buildNavMesh(const LevelData& level, const LevelGeometry& geometry) {
  NavMeshBuildInput input = navInput(geometry);
  input.settings.tileSize = level.navTile;
  NavMeshBuild built = NavMesh::build(input);
  if (!built.mesh) throw DataError(level.file + ":" + std::to_string(level.gridLine) + ":1: " + built.error);
  const NavMesh& mesh = *built.mesh;
  // The start is tested before the other points because each of them is judged by a path from it;
  // with the start off the mesh, the blame would fall on some other point.
  Vec3 start = level.center(level.studentStart.cell);
  if (!mesh.nearestPoint(start))
    throw DataError(level.messageAt(level.studentStart.cell, "the student's start is not on the navigation mesh"));
  requireReachable(level, [&](const Point& p) { return mesh.reachable(start, level.center(p.cell)); });
  return std::move(built.mesh);
}

// What a level gives every game built from it, worked out once per level content in a process:
// self-play plays hundreds of games from one file, each in a fresh engine. Nothing walks on this mesh;
// each game carves a copy of it.
struct Prepared {
  LevelData level;
  LevelGeometry geometry;
  std::unique_ptr<const NavMesh> navMesh;
};

// Finds or makes the shared entry for this level. The lock is held through the whole bake, so two
// threads asking for the same level do not bake it twice, at the price that different levels also
// wait for each other. If the bake throws, nothing has been added to the list and the next call
// tries again.
std::shared_ptr<const Prepared> prepared(const LevelData& level) {
  constexpr std::size_t kKept = 4;  // a game has one level; tests and benchmarks try a few
  static std::mutex lock;
  static std::deque<std::shared_ptr<const Prepared>> kept;
  std::lock_guard guard(lock);
  for (const auto& p : kept)
    if (p->level == level) return p;
  auto p = std::make_shared<Prepared>();
  p->level = level;
  p->geometry = levelGeometry(level);
  p->navMesh = buildNavMesh(level, p->geometry);
  // The entry that was added first goes, not the least recently used one, as a hit does not move
  // its entry. A caller still holding the dropped entry keeps it alive through its shared_ptr.
  if (kept.size() == kKept) kept.pop_front();
  kept.push_back(p);
  return p;
}

// Keeps references to the level and the geometry, so both must outlive it; buildLevel holds the
// prepared entry until the build has returned.
class Builder {
 public:
  Builder(Engine& engine, const LevelData& level, const LevelGeometry& geometry)
      : e_(engine), level_(level), geometry_(geometry) {}

  LevelObjects build(std::unique_ptr<NavMesh> navMesh) {
    LevelObjects out;
    GameObject& root = e_.createObject("Level");
    // group() hangs its objects on root_, so this has to be set before the first group is made.
    root_ = &root;
    out.root = &root;
    buildGeometry(group("Geometry"));
    auto& surface = object("NavMesh", root_).addComponent<NavMeshSurface>();
    surface.crowdCapacity = level_.crowdCapacity;
    surface.carveBesideFrames = true;  // the teacher's every stop carves; its frame should not wait for it
    e_.system<NavigationSystem>().setMesh(std::move(navMesh), surface);
    out.navSurface = &surface;
    buildPlaces(out);
    buildStudentTargets(out);
    buildRoomsAndDoors(out);
    buildNpcs(out);
    buildCameraRig(out);
    return out;
  }

 private:
  GameObject& group(const char* name) { return object(name, root_); }

  GameObject& object(std::string name, GameObject* parent, Vec3 world = Vec3{0}) {
    GameObject& g = e_.createObject(std::move(name), parent);
    g.transform().setPosition(world);
    return g;
  }

  GameObject& at(std::string name, GameObject* parent, const Point& p) {
    return object(std::move(name), parent, level_.center(p.cell));
  }

  void addMesh(GameObject& g, Mesh mesh, Surface s) {
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = std::make_shared<const Mesh>(std::move(mesh));
    r.material = std::make_shared<Material>(materialName(s));  // colours are in the vertices
  }

  // A box given in world units, on an object that has not moved since it was placed.
  BoxCollider& addBox(GameObject& g, const Box& b, bool trigger) {
    // Collider centres are relative to the object. Subtracting the position undoes a move but not
    // a turn or a scale, so the object must have neither. A one-unit marker box, two units high,
    // ends up with the local centre (0, 1, 0).
    auto& c = g.addComponent<BoxCollider>();
    c.setTrigger(trigger);
    c.setSize(b.size());
    c.setCenter(b.center() - g.transform().position());
    return c;
  }

  // A standing volume on the floor around an object's origin.
  void addTrigger(GameObject& g, Vec3 footprint, const char* tag) {
    // The height of the footprint is ignored; kTriggerHeight sets it instead. A null tag leaves
    // the object's tag untouched, as the waypoint markers and the mop's home need.
    Vec3 p = g.transform().position();
    Vec3 half{footprint.x * 0.5f, 0, footprint.z * 0.5f};
    addBox(g, {p - half, p + half + Vec3{0, kTriggerHeight, 0}}, true);
    if (tag) g.setTag(tag);
  }

  void addMarker(GameObject& g, const char* tag) { addTrigger(g, {kMarkerSize, 0, kMarkerSize}, tag); }

  // A volume over a run of cells, with its object at the run's centre.
  GameObject& cellTrigger(std::string name, GameObject* parent, const CellRect& cells, const char* tag) {
    Box b = cellBox(level_, cells, 0, kTriggerHeight);
    GameObject& g = object(std::move(name), parent, {b.center().x, 0, b.center().z});
    addBox(g, b, true);
    g.setTag(tag);
    return g;
  }

  // One object carries a collider per box and a single mesh for all of them. It stands at the
  // origin, so world coordinates serve as mesh coordinates without conversion.
  void solidPart(GameObject& parent, const char* name, const std::vector<Box>& boxes, Surface s) {
    GameObject& g = object(name, &parent);
    for (const Box& b : boxes) addBox(g, b, false);
    addMesh(g, meshOf(boxes, [&](std::size_t) { return colorOf(s); }), s);
  }

  void floorPart(GameObject& parent, const char* name, Surface s) {
    std::vector<Box> boxes;
    std::vector<Color> colors;
    // Boxes and colours are pushed in pairs, so index i in the mesh callback finds the colour of
    // box i. Adding to one list without the other would shift the tints.
    for (const SurfaceBox& f : geometry_.floors)
      if (f.surface == s) boxes.push_back(f.box), colors.push_back(s == Surface::RoomFloor ? roomTint(f.room) : colorOf(s));
    addMesh(object(name, &parent), meshOf(boxes, [&](std::size_t i) { return colors[i]; }), s);
  }

  void buildGeometry(GameObject& geometry) {
    // The ground gets a collider but no mesh, while the floor parts below get meshes but no
    // colliders: what is stood on and what is seen are separate objects.
    addBox(object("Ground", &geometry), geometry_.ground, false);
    GameObject& bounds = object("Bounds", &geometry);
    for (const Box& b : geometry_.bounds) addBox(bounds, b, false);
    floorPart(geometry, "Floor Halls", Surface::HallFloor);
    floorPart(geometry, "Floor Rooms", Surface::RoomFloor);
    floorPart(geometry, "Floor Doors", Surface::DoorFloor);
    solidPart(geometry, "Walls", geometry_.walls, Surface::Wall);
    solidPart(geometry, "Desks", geometry_.desks, Surface::Desk);
  }

  void buildPlaces(LevelObjects& out) {
    GameObject& spawns = group("TeacherSpawnPoints");
    const char* names[] = {"Easy", "Normal", "Hard"};
    // The index is the difficulty. The names here, the spawns and facings filled by the level
    // parser, and teacherSpawns all share the order easy, normal, hard.
    for (int d = 0; d < 3; ++d) {
      out.teacherSpawns[d] = &at(names[d], &spawns, level_.teacherSpawns[d]);
      out.teacherSpawns[d]->transform().setEulerAngles({0, facingYaw(level_.teacherFacings[d]), 0});
    }
    out.studentStart = &at("StudentStart", root_, level_.studentStart);
    GameObject& teleports = group("TeleportPoints");
    for (std::size_t i = 0; i < level_.teleports.size(); ++i)
      out.teleports.push_back(&at("Teleport " + std::to_string(i), &teleports, level_.teleports[i]));
    GameObject& gifts = group("Gifts");
    out.giftsContainer = &gifts;
    for (std::size_t i = 0; i < level_.pickups.size(); ++i) {
      GameObject& g = at("Boost " + std::to_string(i), &gifts, level_.pickups[i]);
      addMarker(g, "Boost");
      Mesh box;
      box.addBox({0, 0.35f, 0}, Vec3{0.6f}, colorOf(Surface::Pickup));
      addMesh(g, std::move(box), Surface::Pickup);
      out.pickups.push_back(&g);
    }
  }

  void buildStudentTargets(LevelObjects& out) {
    GameObject& notebooks = group("Notebooks");
    out.notebooksParent = &notebooks;
    for (std::size_t i = 0; i < level_.notebooks.size(); ++i) {
      GameObject& g = at("Notebook " + std::to_string(i), &notebooks, level_.notebooks[i]);
      addMarker(g, "Notebook");
      Mesh book;
      book.addBox({0, 1.0f, 0}, {0.5f, 0.08f, 0.7f}, colorOf(Surface::Notebook));
      addMesh(g, std::move(book), Surface::Notebook);
      out.notebooks.push_back(&g);
    }
    GameObject& exits = group("ExitPoints");
    GameObject& walls = group("ExitWalls");
    out.exitsParent = &exits;
    for (std::size_t i = 0; i < level_.exits.size(); ++i) {
      GameObject& exit = at(std::to_string(i), &exits, level_.exits[i]);
      // An exit's trigger covers its whole cell, cellSize along each side, unlike the markers of
      // kMarkerSize.
      addTrigger(exit, Vec3{level_.cellSize}, "ExitDoor");
      out.exits.push_back(&exit);
      // Relies on the geometry listing one wall per exit in the same order as the level's exits.
      const Box& b = geometry_.exitWalls[i];
      GameObject& wall = object("ExitWall " + std::to_string(i), &walls, {b.center().x, 0, b.center().z});
      addBox(wall, b, false);
      // The mesh needs coordinates relative to the wall object, so the box is shifted here; addBox
      // does the same shift for the collider by itself.
      Vec3 origin = wall.transform().position();
      addMesh(wall, meshOf({{b.min - origin, b.max - origin}}, [](std::size_t) { return colorOf(Surface::ExitWall); }),
              Surface::ExitWall);
      out.exitWalls.push_back(&wall);
    }
  }

  void buildRoomsAndDoors(LevelObjects& out) {
    GameObject& doors = group("Doors");
    for (std::size_t i = 0; i < level_.doors.size(); ++i)
      out.doors.push_back(&cellTrigger("Door " + std::to_string(i), &doors, level_.doors[i], "Door"));
    GameObject& entrances = group("RoomEntrances");
    for (std::size_t i = 0; i < level_.entrances.size(); ++i) {
      const RoomEntrance& en = level_.entrances[i];
      GameObject& g = cellTrigger("RoomEnter " + std::to_string(i), &entrances, en.cells, "RoomEnter");
      // Made as a child of the entrance but placed at the room's own point, since positions are
      // set in world space. It must stay the first child created, because users find the soda
      // point by that place.
      at("SodaPoint", &g, level_.rooms[en.room]);
      out.roomEntrances.push_back(&g);
    }
  }

  WaypointSet waypoints(const char* name, const std::vector<Point>& route) {
    WaypointSet set;
    GameObject& parent = group(name);
    set.parent = &parent;
    // Children are created in route order, so the parent's child order and set.points agree. An
    // empty route still gives a parent, with no points.
    for (std::size_t i = 0; i < route.size(); ++i) {
      GameObject& g = at("Point " + std::to_string(i), &parent, route[i]);
      addMarker(g, nullptr);
      set.points.push_back(&g);
    }
    return set;
  }

  GameObject& zone(const char* name, Vec3 where, float radius) {
    GameObject& g = object(name, root_, where);
    auto& c = g.addComponent<SphereCollider>();
    c.setTrigger(true);
    c.setRadius(radius);
    // One unit up is the middle of the standing trigger volumes, which reach from the floor to two
    // units.
    c.setCenter({0, 1, 0});
    return g;
  }

  void buildNpcs(LevelObjects& out) {
    out.wanderer = waypoints("Ncp_Director Points", level_.wandererRoute);
    out.mop = waypoints("Npc_Mop Points", level_.mopRoute);
    // A zero marker means the level named no home; mopHome and mopZone then stay null.
    if (level_.mopHome.marker) {
      GameObject& home = at("Npc_Mop Home", root_, level_.mopHome);
      addMarker(home, nullptr);
      out.mopHome = &home;
      out.mopZone = &zone("Npc_Mop Zone", home.transform().position(), level_.mopZoneRadius);
    }
    out.jumpRope = waypoints("Npc_DuruVoza Points", level_.jumpRopeRoute);
    // front() on an empty route would be undefined behaviour, so the zone is made only when there
    // is a first waypoint to centre it on.
    if (!level_.jumpRopeRoute.empty())
      out.jumpRopeZone =
          &zone("Npc_DuruVoza Zone", level_.center(level_.jumpRopeRoute.front().cell), level_.jumpRopeZoneRadius);
  }

  void buildCameraRig(LevelObjects& out) {
    GameObject& rig = group("CameraRig");
    out.cameraRig = &rig;
    out.cameraNear = &object("NearPoint", &rig, level_.cameraNear);
    out.cameraFar = &object("FarPoint", &rig, level_.cameraFar);
  }

  Engine& e_;
  const LevelData& level_;
  const LevelGeometry& geometry_;
  GameObject* root_ = nullptr;
};

// Creation calls of the level's objects run together once all of it exists.
struct BuildScope {
  // Pairing the calls in constructor and destructor makes endBuild run even if the build throws,
  // so the engine is not left in its building state.
  explicit BuildScope(Engine& e) : e(e) { e.beginBuild(); }
  ~BuildScope() { e.endBuild(); }
  Engine& e;
};

}  // namespace

// The order matters: preparing and copying the mesh can throw, so both come before the build scope
// opens. The returned references are complete before the scope's destructor lets the held creation
// calls run.
LevelObjects buildLevel(Engine& engine, const LevelData& level) {
  std::shared_ptr<const Prepared> p = prepared(level);
  std::unique_ptr<NavMesh> mesh = p->navMesh->copy();
  if (!mesh) throw DataError(level.file + ":1:1: could not copy the navigation mesh");
  BuildScope scope(engine);
  return Builder(engine, level, p->geometry).build(std::move(mesh));
}

}  // namespace hp::level

#pragma once
// The level's static shapes in world units, worked out once from the map: the same boxes become render
// meshes, physics colliders and the navigation mesh's input, so the three always agree.
#include <functional>
#include <vector>

#include "engine/gfx/mesh.h"
#include "engine/nav/nav_mesh_build_input.h"
#include "scenes/level/level_file.h"

namespace hp::level {

struct Box {
  Vec3 min{0}, max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

// What a surface is drawn as; each kind has its own material name and colour.
enum class Surface { HallFloor, RoomFloor, DoorFloor, Wall, Desk, ExitWall, Notebook, Pickup };
const char* materialName(Surface s);
Color colorOf(Surface s);

constexpr float kDoorHeight = 2.2f;   // doorways are open below this; the wall above is a lintel
constexpr float kDeskHeight = 0.8f;
constexpr float kFloorDepth = 0.2f;   // floor slabs reach this far below y = 0

struct SurfaceBox {
  Box box;
  Surface surface;
  int room = -1;  // for room floors: which room, so each room gets its own tint
};

struct LevelGeometry {
  std::vector<SurfaceBox> floors;  // walkable cells, merged into rectangles
  std::vector<Box> walls;          // wall cells and the lintels over doors
  std::vector<Box> desks;
  std::vector<Box> exitWalls;      // in exit order, like LevelData::exitWalls
  Box ground;                      // one slab under the whole map: nothing falls off
  std::vector<Box> bounds;         // four walls around the map, so nothing leaves it through an exit
};

LevelGeometry levelGeometry(const LevelData& level);
// The world box of a run of cells between two heights.
Box cellBox(const LevelData& level, const CellRect& cells, float y0, float y1);

// One mesh of boxes in one colour per box.
Mesh meshOf(const std::vector<Box>& boxes, const std::function<Color(std::size_t)>& colorOfBox);
// The navigation input, for agents of radius 0.5: the floor slabs alone. Walls, desks and exit walls
// stand on cells without floor, so the slabs' edges already keep agents clear of them, and Recast has
// far fewer spans to voxelise than with the solids added.
NavMeshBuildInput navInput(const LevelGeometry& g);

}  // namespace hp::level

/*
 * Turns the parsed tile grid into axis-aligned boxes in world units, and those boxes into meshes
 * and navigation input. Floors, walls and desks come from one greedy merge that groups cells by an
 * integer key. Doors and exit walls skip the merge and use the rectangles already stored in
 * LevelData, so levelGeometry needs a level whose derived fields are filled. meshOf and navInput
 * work from boxes alone and do not look at the grid again.
 */
#include "scenes/level/level_geometry.h"

namespace hp::level {
namespace {

struct KeyedRect {
  CellRect cells;
  int key;
};

// Greedy rectangles of cells with an equal key (key < 0: left out): a run along a row, grown down the
// page while the rows below repeat it. Keeps the number of boxes, colliders and triangles small.
std::vector<KeyedRect> mergeCells(const LevelData& level, const std::function<int(GridPos)>& keyOf) {
  std::vector<KeyedRect> out;
  // Marks cells that already lie in a box, so each cell with a key of 0 or more ends up in exactly
  // one.
  std::vector<char> used(level.tiles.size(), 0);
  auto freeWith = [&](GridPos p, int key) { return level.inside(p) && !used[level.index(p)] && keyOf(p) == key; };
  for (int row = 0; row < level.rows; ++row)
    for (int col = 0; col < level.cols; ++col) {
      int key = keyOf({col, row});
      if (key < 0 || used[level.index({col, row})]) continue;
      int cols = 1;
      while (freeWith({col + cols, row}, key)) ++cols;
      int rows = 1;
      // A row joins only if it repeats the full width, which keeps the result a rectangle. For a
      // block 3 wide and 2 high, cols is 3, the row below matches, and the next one stops the
      // growth at rows = 2.
      for (;; ++rows) {
        bool repeats = true;
        for (int c = col; c < col + cols && repeats; ++c) repeats = freeWith({c, row + rows}, key);
        if (!repeats) break;
      }
      for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) used[level.index({c, r})] = 1;
      out.push_back({{{col, row}, cols, rows}, key});
    }
  return out;
}

std::vector<Box> boxesOf(const LevelData& level, Tile tile, float height) {
  std::vector<Box> out;
  for (const KeyedRect& r : mergeCells(level, [&](GridPos p) { return level.tile(p) == tile ? 0 : -1; }))
    out.push_back(cellBox(level, r.cells, 0, height));
  return out;
}

// Floors: doorways, each room on its own, and the halls.
int floorKey(const LevelData& level, GridPos p) {
  Tile t = level.tile(p);
  if (!walkable(t)) return -1;
  if (t == Tile::Door) return 0;
  int room = level.roomOfCell[level.index(p)];
  // Keys 0 and 1 belong to doorways and halls, so room i gets 2 + i; levelGeometry takes the 2 off
  // again.
  return room >= 0 ? 2 + room : 1;
}

// The two side walls run one unit past the map at both ends in z, which closes the corners the
// other two walls leave open.
std::vector<Box> boundsOf(const LevelData& level) {
  float w = float(level.cols) * level.cellSize, d = float(level.rows) * level.cellSize, h = level.wallHeight;
  return {
      {{-1, 0, -1}, {0, h, d + 1}},
      {{w, 0, -1}, {w + 1, h, d + 1}},
      {{0, 0, -1}, {w, h, 0}},
      {{0, 0, d}, {w, h, d + 1}},
  };
}

}  // namespace

const char* materialName(Surface s) {
  switch (s) {
    case Surface::HallFloor: return "floor_hall";
    case Surface::RoomFloor: return "floor_room";
    case Surface::DoorFloor: return "floor_door";
    case Surface::Wall: return "wall";
    case Surface::Desk: return "desk";
    case Surface::ExitWall: return "exit_wall";
    case Surface::Notebook: return "notebook";
    case Surface::Pickup: return "pickup";
  }
  return "";
}

Color colorOf(Surface s) {
  switch (s) {
    case Surface::HallFloor: return {0.78f, 0.76f, 0.70f};
    case Surface::RoomFloor: return {0.72f, 0.56f, 0.38f};
    case Surface::DoorFloor: return {0.45f, 0.34f, 0.24f};
    case Surface::Wall: return {0.80f, 0.86f, 0.78f};
    case Surface::Desk: return {0.55f, 0.38f, 0.22f};
    case Surface::ExitWall: return {0.78f, 0.22f, 0.20f};
    case Surface::Notebook: return {0.20f, 0.36f, 0.82f};
    case Surface::Pickup: return {0.96f, 0.80f, 0.20f};
  }
  return {};
}

Box cellBox(const LevelData& level, const CellRect& r, float y0, float y1) {
  float cs = level.cellSize;
  // Rows count down the page while z grows up it. With 10 rows, cells of 2.5 and a rectangle 3
  // rows high at row 2, z runs from (10 - 2 - 3) x 2.5 = 12.5 to (10 - 2) x 2.5 = 20.
  return {{float(r.min.col) * cs, y0, float(level.rows - r.min.row - r.rows) * cs},
          {float(r.min.col + r.cols) * cs, y1, float(level.rows - r.min.row) * cs}};
}

LevelGeometry levelGeometry(const LevelData& level) {
  LevelGeometry g;
  for (const KeyedRect& r : mergeCells(level, [&](GridPos p) { return floorKey(level, p); })) {
    Surface s = r.key == 0 ? Surface::DoorFloor : r.key == 1 ? Surface::HallFloor : Surface::RoomFloor;
    // The key minus 2 is the room index; halls give -1 and doorways -2, so a negative room means
    // none.
    g.floors.push_back({cellBox(level, r.cells, -kFloorDepth, 0), s, r.key - 2});
  }
  g.walls = boxesOf(level, Tile::Wall, level.wallHeight);
  // A wall height may be as low as 2, below the doorway's 2.2; a lintel would then have a negative
  // height.
  if (level.wallHeight > kDoorHeight)
    for (const CellRect& door : level.doors) g.walls.push_back(cellBox(level, door, kDoorHeight, level.wallHeight));
  g.desks = boxesOf(level, Tile::Desk, kDeskHeight);
  for (const CellRect& wall : level.exitWalls) g.exitWalls.push_back(cellBox(level, wall, 0, level.wallHeight));
  g.ground = {{0, -1, 0}, {float(level.cols) * level.cellSize, 0, float(level.rows) * level.cellSize}};
  g.bounds = boundsOf(level);
  return g;
}

Mesh meshOf(const std::vector<Box>& boxes, const std::function<Color(std::size_t)>& colorOfBox) {
  Mesh m;
  for (std::size_t i = 0; i < boxes.size(); ++i) m.addBox(boxes[i].center(), boxes[i].size(), colorOfBox(i));
  return m;
}

NavMeshBuildInput navInput(const LevelGeometry& g) {
  NavMeshBuildInput in;
  in.settings.cellSize = 0.3125f;  // eight voxels to a cell of 2.5 units: the school's walls fall on voxel edges
  in.settings.agentRadius = 0.5f;
  for (const SurfaceBox& f : g.floors) in.addBox(f.box.min, f.box.max, NavArea::Walkable);
  return in;
}

}  // namespace hp::level

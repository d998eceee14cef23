#pragma once
// The level file: a top-down map of the school, one character per cell, and the named points the game
// places in it. docs/level-format.md describes the format; data/levels/school.txt is the example.
//
// World convention: Y up, X right, Z forward. The map is seen from above with +Z pointing up the page:
// column c, row r (both from 0, row 0 the top line of the grid) is the square x in [c, c+1) x cell,
// z in [rows-r-1, rows-r) x cell, floor top at y = 0.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "scenes/data_error.h"

namespace hp::level {

// The map's largest length and width in world units.
constexpr float kMaxMapExtent = 400;

enum class Tile : char {
  Void,       // ' '  outside the school: nothing is built
  Floor,      // '.'  and every marker
  Wall,       // '#'
  Desk,       // '='  a solid piece of furniture, lower than a wall
  Door,       // 'D'  walkable doorway with a "Door" trigger
  RoomEnter,  // 'R'  walkable floor inside a room with a "RoomEnter" trigger
  ExitWall,   // 'E'  a wall in the outer wall that game code opens and closes
};

struct GridPos {
  int col = 0, row = 0;
  bool operator==(const GridPos&) const = default;
};

// 1-based, as editors count.
struct SourcePos {
  int line = 0, column = 0;
};

// Which way a teacher spawn faces, as seen on the map: north is up the page (+Z), east is +X.
enum class Facing : char { North, East, South, West };
// "north", "east", ...
const char* facingName(Facing f);
// The facing's yaw in degrees about +Y, for Transform::setEulerAngles.
float facingYaw(Facing f);
// One cell's step that way on the grid.
GridPos facingStep(Facing f);

// A marked floor cell that the [points] section names.
struct Point {
  char marker = 0;
  GridPos cell;
  bool operator==(const Point&) const = default;
};

// A run of equal tiles filling a rectangle: one door, one room entrance or one exit wall.
struct CellRect {
  GridPos min;  // top-left cell
  int cols = 1, rows = 1;
  bool contains(GridPos p) const {
    return p.col >= min.col && p.col < min.col + cols && p.row >= min.row && p.row < min.row + rows;
  }
  bool operator==(const CellRect&) const = default;
};

struct RoomEntrance {
  CellRect cells;
  int room = -1;  // index into LevelData::rooms: the soda point of the room it leads into
  bool operator==(const RoomEntrance&) const = default;
};

struct LevelData {
  std::string file;  // as given to the parser; starts every message
  std::string name;  // [level] name
  float cellSize = 2.5f;    // [level] cell, world units per cell  [Limit: 1..10]
  float wallHeight = 3.0f;  // [level] wall_height  [Limit: 2..10]
  Vec3 cameraNear{0, 1.6f, 0};      // [level] camera.near, local to the camera rig  [Limit: each -100..100]
  Vec3 cameraFar{0, 2.4f, -2.0f};   // [level] camera.far  [Limit: each -100..100]
  float mopZoneRadius = 1.5f;       // [level] mop.zone  [Limit: 0.1..50]
  float jumpRopeZoneRadius = 5.0f;  // [level] jumprope.zone  [Limit: 0.1..50]
  int navTile = 48;                 // [level] nav.tile, navigation tile edge in voxels  [Limit: 16..255]
  int crowdCapacity = 32;           // [level] nav.crowd, agents in the crowd at once  [Limit: 1..1024]

  int cols = 0, rows = 0;
  int gridLine = 0;         // file line of row 0, for messages about cells
  std::vector<Tile> tiles;  // rows x cols, row-major

  Point studentStart;                // student.start
  std::array<Point, 3> teacherSpawns;  // spawn.easy, spawn.normal, spawn.hard: indexed by difficulty
  std::array<Facing, 3> teacherFacings{};  // the optional word after each spawn's marker; north when absent
  std::vector<Point> notebooks;      // notebooks, in the order the student's list keeps them
  std::vector<Point> exits;          // exits: exit i stands beside exitWalls[i] and is named "i"
  std::vector<Point> rooms;          // rooms: the soda point of each room
  std::vector<Point> pickups;        // pickups
  std::vector<Point> teleports;      // teleports: the teleport item's destinations
  std::vector<Point> wandererRoute;  // wanderer.route
  std::vector<Point> mopRoute;       // mop.route
  Point mopHome;                     // mop.home; marker 0 when the level has no mop
  std::vector<Point> jumpRopeRoute;  // jumprope.route

  // Derived from the grid by the parser.
  std::vector<CellRect> doors;
  std::vector<RoomEntrance> entrances;
  std::vector<CellRect> exitWalls;  // in exit order
  std::vector<int> roomOfCell;      // rows x cols: index into rooms, -1 for the halls and walls

  Tile tile(GridPos p) const;  // Void outside the grid
  bool inside(GridPos p) const { return p.col >= 0 && p.row >= 0 && p.col < cols && p.row < rows; }
  int index(GridPos p) const { return p.row * cols + p.col; }
  SourcePos sourceOf(GridPos p) const { return {gridLine + p.row, p.col + 1}; }
  // Centre of a cell on the floor (y = 0).
  Vec3 center(GridPos p) const;
  // "file:line:column: what" for a cell of the grid.
  std::string messageAt(GridPos p, std::string_view what) const;
  bool operator==(const LevelData&) const = default;
};

bool walkable(Tile t);

// Parses the text of a level file. Throws DataError "file:line:column: what is wrong".
LevelData parseLevel(std::string_view text, const std::string& file);
// Reads (a regular file under the data file size cap), parses and validates (level_validate.cpp) a
// level file.
LevelData loadLevel(const std::filesystem::path& file);

}  // namespace hp::level

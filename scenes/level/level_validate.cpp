/*
 * Checks a level whose layout is already resolved and throws a DataError at the first fault.
 * validateLevel requires closed floors and outer exit walls, then floods the map from the
 * student's start to test the named points, then looks at the cells ahead of each teacher spawn.
 * The list of points lives in forEachPoint alone; requireReachable walks it with whatever test its
 * caller passes in.
 */
#include "scenes/level/level_validate.h"

#include "scenes/level/level_layout.h"

namespace hp::level {
namespace {

// Walkable floor may not touch the outside, and exits lead out of the school.
void requireClosed(const LevelData& level) {
  for (int row = 0; row < level.rows; ++row)
    for (int col = 0; col < level.cols; ++col) {
      GridPos p{col, row};
      if (!walkable(level.tile(p))) continue;
      // Outside the grid tile() gives Void, so floor on the edge of the map fails just like floor
      // beside a blank cell.
      for (GridPos n : neighbours(p))
        if (level.tile(n) == Tile::Void)
          throw DataError(level.messageAt(p, "this floor is open to the outside: close the school with walls"));
    }
  for (const CellRect& wall : level.exitWalls) {
    // One Void neighbour of one cell is enough, since a thick run may have inner cells that do not
    // touch the outside.
    bool outer = false;
    for (int r = 0; r < wall.rows; ++r)
      for (int c = 0; c < wall.cols; ++c)
        for (GridPos n : neighbours({wall.min.col + c, wall.min.row + r})) outer |= level.tile(n) == Tile::Void;
    if (!outer) throw DataError(level.messageAt(wall.min, "an exit wall must be part of the outer wall"));
  }
}

// Auto-step marches the teacher straight on from the start: a wall or desk just ahead would have it
// walk into it before the player has turned.
constexpr int kOpenCellsAhead = 2;

void requireRoomAhead(const LevelData& level) {
  const char* difficulty[] = {"easy", "normal", "hard"};
  for (int d = 0; d < 3; ++d) {
    const Point& spawn = level.teacherSpawns[d];
    const Facing facing = level.teacherFacings[d];
    const GridPos step = facingStep(facing);
    GridPos p = spawn.cell;
    // A spawn at column 5 facing east tests columns 6 and 7; if only 7 is blocked, open is 1 and
    // the message says 2 cells.
    for (int open = 0; open < kOpenCellsAhead; ++open) {
      p = {p.col + step.col, p.row + step.row};
      if (walkable(level.tile(p))) continue;
      throw DataError(level.messageAt(
          spawn.cell, std::string("teacher spawn (") + difficulty[d] + ") '" + spawn.marker + "' faces " +
                          facingName(facing) + " into a wall " + std::to_string(open + 1) +
                          (open ? " cells" : " cell") + " away: give it a facing with " +
                          std::to_string(kOpenCellsAhead) + " open cells ahead (north, east, south or west after its marker)"));
    }
  }
}

}  // namespace

void forEachPoint(const LevelData& level, const std::function<void(const std::string& what, const Point&)>& fn) {
  auto one = [&](const std::string& what, const Point& p) { fn(what + " '" + p.marker + "'", p); };
  auto all = [&](const std::string& what, const std::vector<Point>& points) {
    for (const Point& p : points) one(what, p);
  };
  const char* difficulty[] = {"easy", "normal", "hard"};
  for (int d = 0; d < 3; ++d) one(std::string("teacher spawn (") + difficulty[d] + ")", level.teacherSpawns[d]);
  all("notebook", level.notebooks);
  all("exit", level.exits);
  all("room", level.rooms);
  all("pick-up", level.pickups);
  all("teleport", level.teleports);
  all("wanderer waypoint", level.wandererRoute);
  all("mop waypoint", level.mopRoute);
  // Without a mop the cell is still the default (0, 0), which would be tested as if it were a real
  // point.
  if (level.mopHome.marker) one("mop home", level.mopHome);
  all("jump-rope waypoint", level.jumpRopeRoute);
}

void requireReachable(const LevelData& level, const std::function<bool(const Point&)>& reachable) {
  // The throw also ends the walk, so the point reported is the first bad one in forEachPoint's
  // order.
  forEachPoint(level, [&](const std::string& what, const Point& p) {
    if (!reachable(p)) throw DataError(level.messageAt(p.cell, what + " cannot be reached from the student's start"));
  });
}

void validateLevel(const LevelData& level) {
  requireClosed(level);
  std::vector<char> reached(level.tiles.size(), 0);
  // Every walkable tile lets the fill through, doors included, unlike the fill that finds rooms.
  // The returned list is dropped because the mask answers each lookup directly. A start that is
  // not walkable marks nothing, so the first point then fails.
  floodFill(level, level.studentStart.cell, [&](GridPos q) { return walkable(level.tile(q)); }, reached);
  requireReachable(level, [&](const Point& p) { return reached[level.index(p.cell)] != 0; });
  requireRoomAhead(level);
}

}  // namespace hp::level

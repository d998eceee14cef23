/*
 * Works out which cells of the map belong together and fills the derived fields of LevelData. It
 * all rests on one breadth-first flood fill: runsOf gathers doors, room entrances and exit walls
 * with it, and findRooms spreads each room out from its soda point. Rooms are flooded before the
 * entrances are read, because an entrance looks up its room in roomOfCell. A map that does not fit
 * together ends in a DataError that names a cell.
 */
#include "scenes/level/level_layout.h"

namespace hp::level {
namespace {

std::string quoted(char marker) { return std::string("'") + marker + "'"; }

[[noreturn]] void failAt(const LevelData& level, GridPos p, const std::string& what) {
  throw DataError(level.messageAt(p, what));
}

// Each 4-connected run of `kind`, which must fill its bounding rectangle.
std::vector<CellRect> runsOf(const LevelData& level, Tile kind, const char* what) {
  std::vector<CellRect> out;
  // One mask serves the whole scan, so a cell taken by an earlier run does not start a second one.
  std::vector<char> taken(level.tiles.size(), 0);
  for (int row = 0; row < level.rows; ++row)
    for (int col = 0; col < level.cols; ++col) {
      GridPos p{col, row};
      if (level.tile(p) != kind || taken[level.index(p)]) continue;
      auto cells = floodFill(level, p, [&](GridPos q) { return level.tile(q) == kind; }, taken);
      GridPos lo = p, hi = p;
      for (GridPos q : cells) {
        lo = {std::min(lo.col, q.col), std::min(lo.row, q.row)};
        hi = {std::max(hi.col, q.col), std::max(hi.row, q.row)};
      }
      CellRect r{lo, hi.col - lo.col + 1, hi.row - lo.row + 1};
      // Equal counts mean the bounding rectangle is full. An L of three cells has a 2 x 2
      // rectangle, and 3 against 4 is refused.
      if (int(cells.size()) != r.cols * r.rows)
        failAt(level, p, std::string("these ") + what + " cells do not form a straight run or a rectangle");
      out.push_back(r);
    }
  return out;
}

// Exit i is the marker beside exit wall i; every exit wall needs exactly one exit.
void pairExits(LevelData& level) {
  auto walls = runsOf(level, Tile::ExitWall, "'E'");
  // The exit that claimed each wall, -1 while unclaimed; it shows up both a shared wall and one
  // left over.
  std::vector<int> exitOf(walls.size(), -1);
  for (int i = 0; i < int(level.exits.size()); ++i) {
    const Point& exit = level.exits[i];
    int wall = -1;
    for (GridPos n : neighbours(exit.cell))
      for (int w = 0; w < int(walls.size()); ++w) {
        if (!walls[w].contains(n) || w == wall) continue;
        if (wall >= 0) failAt(level, exit.cell, "exit " + quoted(exit.marker) + " stands beside two exit walls");
        wall = w;
      }
    if (wall < 0) failAt(level, exit.cell, "exit " + quoted(exit.marker) + " does not stand beside an exit wall 'E'");
    if (exitOf[wall] >= 0)
      failAt(level, exit.cell,
             "exits " + quoted(level.exits[exitOf[wall]].marker) + " and " + quoted(exit.marker) + " share one exit wall");
    exitOf[wall] = i;
    // Added in exit order rather than map order, so that exitWalls[i] belongs to exits[i].
    level.exitWalls.push_back(walls[wall]);
  }
  for (int w = 0; w < int(walls.size()); ++w)
    if (exitOf[w] < 0) failAt(level, walls[w].min, "this exit wall has no exit: list a marker beside it in 'exits'");
}

// A room is the floor that walls and doors close off around its soda point.
void findRooms(LevelData& level) {
  level.roomOfCell.assign(level.tiles.size(), -1);
  // Doors are walkable but must stop the fill, or a room would spill through its doorway into the
  // hall.
  auto insideRoom = [&](GridPos q) { return walkable(level.tile(q)) && level.tile(q) != Tile::Door; };
  std::vector<char> seen(level.tiles.size(), 0);
  for (int i = 0; i < int(level.rooms.size()); ++i) {
    const Point& soda = level.rooms[i];
    // A soda point that already has a room was reached by an earlier fill, so nothing closes the
    // two rooms off from each other.
    if (int other = level.roomOfCell[level.index(soda.cell)]; other >= 0)
      failAt(level, soda.cell,
             "rooms " + quoted(level.rooms[other].marker) + " and " + quoted(soda.marker) +
                 " are one room: close each room with walls and doors");
    for (GridPos q : floodFill(level, soda.cell, insideRoom, seen)) level.roomOfCell[level.index(q)] = i;
  }
  std::vector<char> hasEntrance(level.rooms.size(), 0);
  for (const CellRect& r : runsOf(level, Tile::RoomEnter, "'R'")) {
    // One cell can stand for the whole run: its cells are connected floor, so the same fill
    // reached them all.
    int room = level.roomOfCell[level.index(r.min)];
    if (room < 0)
      failAt(level, r.min, "this room entrance is not inside a room: list the room's soda point in 'rooms'");
    hasEntrance[room] = 1;
    level.entrances.push_back({r, room});
  }
  for (int i = 0; i < int(level.rooms.size()); ++i)
    if (!hasEntrance[i]) failAt(level, level.rooms[i].cell, "room " + quoted(level.rooms[i].marker) + " has no entrance 'R'");
}

}  // namespace

std::array<GridPos, 4> neighbours(GridPos p) {
  return {GridPos{p.col + 1, p.row}, GridPos{p.col - 1, p.row}, GridPos{p.col, p.row + 1}, GridPos{p.col, p.row - 1}};
}

std::vector<GridPos> floodFill(const LevelData& level, GridPos start, const std::function<bool(GridPos)>& passable,
                               std::vector<char>& seen) {
  std::vector<GridPos> reached;
  // The grid test comes first because index() is meaningful only for cells inside the grid.
  if (!level.inside(start) || seen[level.index(start)] || !passable(start)) return reached;
  seen[level.index(start)] = 1;
  reached.push_back(start);
  // The result doubles as the queue: cells are appended while next walks along it. Marking a cell
  // when it is queued, not when it is visited, keeps it from being queued twice.
  for (std::size_t next = 0; next < reached.size(); ++next)
    for (GridPos n : neighbours(reached[next])) {
      if (!level.inside(n) || seen[level.index(n)] || !passable(n)) continue;
      seen[level.index(n)] = 1;
      reached.push_back(n);
    }
  return reached;
}

// Run this once per parsed level: exitWalls and entrances are appended to without being cleared
// first.
void resolveLayout(LevelData& level) {
  level.doors = runsOf(level, Tile::Door, "'D'");
  findRooms(level);
  pairExits(level);
}

}  // namespace hp::level

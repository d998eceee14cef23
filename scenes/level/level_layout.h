#pragma once
// What the cells of a parsed map mean together: the doors, room entrances and exit walls as runs of
// cells, which exit each exit wall closes, and which room each entrance and floor cell belongs to.
#include <functional>
#include <vector>

#include "scenes/level/level_file.h"

namespace hp::level {

// Fills doors, entrances, exitWalls and roomOfCell. Throws DataError for a map whose doors, rooms or
// exits do not fit together.
void resolveLayout(LevelData& level);

// The cells reached from `start` through 4-neighbours that `passable` lets in and `seen` (rows x cols)
// does not mark yet; marks them in `seen`. Sharing one mask over many fills keeps the whole map's work
// linear.
std::vector<GridPos> floodFill(const LevelData& level, GridPos start, const std::function<bool(GridPos)>& passable,
                               std::vector<char>& seen);

// The four neighbours of a cell, inside the grid or not.
std::array<GridPos, 4> neighbours(GridPos p);

}  // namespace hp::level

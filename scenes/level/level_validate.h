#pragma once
// What makes a parsed level playable: closed to the outside, exits in the outer wall, and every named
// point reachable from the student's start.
#include <functional>
#include <string>

#include "scenes/level/level_file.h"

namespace hp::level {

// Throws DataError naming the cell at fault. Reachability here walks the map's cells; the builder
// checks it again on the built navigation mesh.
void validateLevel(const LevelData& level);

// Every named point with what it is ("notebook 'c'"), in a fixed order: spawns, notebooks, exits,
// rooms, pick-ups, teleports, routes, the mop's home.
void forEachPoint(const LevelData& level, const std::function<void(const std::string& what, const Point&)>& fn);

// Throws DataError "... cannot be reached from the student's start" for the first point `reachable`
// refuses.
void requireReachable(const LevelData& level, const std::function<bool(const Point&)>& reachable);

}  // namespace hp::level

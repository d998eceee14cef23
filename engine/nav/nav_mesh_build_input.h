#pragma once
// What a navigation mesh is built from: the level's static geometry as a triangle soup, and the
// settings that turn it into walkable polygons for agents of one size.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace hp {

// How a triangle takes part in the build. Blocking triangles stop agents (walls, wall tops, props)
// but are never walked on; walkable ones are walked on where they are flat enough.
enum class NavArea : std::uint8_t { Walkable, Blocking };

struct NavMeshSettings {
  // Horizontal voxel size, world units, used as the nearest multiple of 1/64 (exact in binary, so
  // every tile's grid lines up with its neighbours' to the last bit) [Limit: > 0]
  float cellSize = 0.25f;
  float cellHeight = 0.1f;     // vertical voxel size, world units [Limit: > 0]
  float agentRadius = 0.5f;    // walls and carved obstacles are kept this far from agents [Limit: >= 0]
  float agentHeight = 2.0f;    // lowest ceiling an agent passes under [Limit: > 0]
  float agentMaxClimb = 0.4f;  // highest step an agent walks up [Limit: >= 0]
  float agentMaxSlope = 45;    // steepest walkable slope, degrees [Limit: 0 <= x < 90]
  int tileSize = 48;           // tile edge in cells; obstacles rebuild only the tiles they touch [Limit: 16..255]
  int maxObstacles = 128;      // carving obstacles present at once [Limit: >= 1]
};

struct NavMeshBuildInput {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise seen from the walkable side
  std::vector<NavArea> areas;          // one per triangle; empty means every triangle is Walkable
  NavMeshSettings settings;

  // Appends an axis-aligned box; its top face gets `top`, the other faces never carry agents.
  void addBox(Vec3 min, Vec3 max, NavArea top = NavArea::Blocking);
  // Empty when the input can be built, else one line saying what is wrong.
  std::string validate() const;
};

}  // namespace hp

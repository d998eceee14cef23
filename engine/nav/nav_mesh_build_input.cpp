/*
 * Grows a triangle soup by whole boxes and checks a soup with its settings before a mesh is built
 * from it. Boxes are appended behind the geometry already present, with triangles and areas kept
 * in step. The check looks at the settings first, then the triangle list, then the vertices, and
 * returns the first problem as one line of text; an empty string means the input passed.
 */
#include "engine/nav/nav_mesh_build_input.h"

#include <cmath>

#include "engine/nav/nav_text.h"

namespace hp {

void NavMeshBuildInput::addBox(Vec3 min, Vec3 max, NavArea top) {
  // Corner numbers count from here, so earlier geometry keeps its indices: after one box the base
  // is 8, and corner 7 becomes vertex 15.
  const auto base = std::uint32_t(vertices.size());
  for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z});
  // Corner i has x from bit 0, y from bit 1, z from bit 2; each face is wound to face outwards.
  static constexpr std::uint32_t kFaces[6][4] = {
      {2, 6, 7, 3},  // top (+y)
      {0, 1, 5, 4},  // bottom (-y)
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  // Must run before the box's indices go in, or its own triangles would be padded too.
  areas.resize(indices.size() / 3, NavArea::Walkable);  // triangles added without areas are walkable
  for (int f = 0; f < 6; ++f) {
    const auto& q = kFaces[f];
    // Splits the quad along q[0]-q[2], keeping its winding: the top becomes 2, 6, 7 and 2, 7, 3.
    for (std::uint32_t i : {q[0], q[1], q[2], q[0], q[2], q[3]}) indices.push_back(base + i);
    areas.insert(areas.end(), 2, f == 0 ? top : NavArea::Blocking);
  }
}

namespace {

using nav::buildError;

std::string checkSettings(const NavMeshSettings& s) {
  auto bad = [](const char* name, const char* limit, float v) {
    return buildError(name, " must be ", limit, " (got ", v, ")");
  };
  // Written as a negated comparison so that NaN, which fails every comparison, is refused;
  // isfinite then catches infinity.
  if (!(s.cellSize > 0) || !std::isfinite(s.cellSize)) return bad("cellSize", "> 0", s.cellSize);
  if (!(s.cellHeight > 0) || !std::isfinite(s.cellHeight)) return bad("cellHeight", "> 0", s.cellHeight);
  if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius)) return bad("agentRadius", ">= 0", s.agentRadius);
  if (!(s.agentHeight > 0) || !std::isfinite(s.agentHeight)) return bad("agentHeight", "> 0", s.agentHeight);
  if (s.agentHeight < 3 * s.cellHeight)  // Recast needs three voxels of headroom
    return buildError("agentHeight must be at least 3 cellHeight (got ", s.agentHeight, " with cellHeight ",
                      s.cellHeight, ")");
  if (!(s.agentMaxClimb >= 0) || !std::isfinite(s.agentMaxClimb)) return bad("agentMaxClimb", ">= 0", s.agentMaxClimb);
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return bad("agentMaxSlope", "in [0, 90)", s.agentMaxSlope);
  if (s.tileSize < 16 || s.tileSize > 255) return bad("tileSize", "in 16..255", float(s.tileSize));
  if (s.maxObstacles < 1) return bad("maxObstacles", ">= 1", float(s.maxObstacles));
  return {};
}

}  // namespace

std::string NavMeshBuildInput::validate() const {
  if (std::string e = checkSettings(settings); !e.empty()) return e;
  if (indices.empty()) return buildError("no triangles to build from");
  if (indices.size() % 3 != 0) return buildError(indices.size(), " indices is not a whole number of triangles");
  // The division is exact here, as the check above refused leftover indices.
  if (!areas.empty() && areas.size() != indices.size() / 3)
    return buildError(areas.size(), " areas for ", indices.size() / 3, " triangles");
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z))
      return buildError("vertex ", i, " is not a finite point");
  // NavMesh::build looks vertices up by these indices without checking them again.
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return buildError("index ", i, " refers to vertex ", indices[i], " of ", vertices.size());
  return {};
}

}  // namespace hp

#pragma once
// A navigation mesh: the walkable polygons of a level, built once from its static geometry, with
// carving obstacles that rebuild only the tiles they touch. Answers the questions the level loader and
// the bots ask (is it on the mesh, is it reachable, which way) and carries the navigation system's agents.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh_build_input.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace hp {

class NavMesh;

struct NavMeshBuild {
  std::unique_ptr<NavMesh> mesh;  // null when the input could not be built
  std::string error;              // one line saying why, when mesh is null
};

class NavMesh {
 public:
  // Half extents of the box searched for the mesh around a point:
  static const Vec3 kOnMeshExtent;  // "this point is on the mesh": a little aside, a step up or down
  static const Vec3 kSnapExtent;    // "the mesh near this point": destinations and warps snap this far

  static NavMeshBuild build(const NavMeshBuildInput& input);
  // A mesh of its own with the same tiles, taken from a mesh nothing has carved. Building is the
  // costly part, so a level's mesh is built once and every game carves its own copy. Null (the log
  // says why) when Detour cannot make it.
  std::unique_ptr<NavMesh> copy() const;
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const NavMeshSettings& settings() const;
  int polygonCount() const;

  // The closest point of the mesh within the box around `p`, or nothing.
  std::optional<Vec3> nearestPoint(Vec3 p, Vec3 halfExtent = kOnMeshExtent) const;
  // Both points lie on the mesh and a complete path joins them (carved obstacles count).
  bool reachable(Vec3 from, Vec3 to, Vec3 halfExtent = kOnMeshExtent) const;
  // The corners of the shortest path, both ends snapped to the mesh, first and last point included.
  // When `to` cannot be reached the path ends at the reachable point nearest to it; empty when
  // either end is off the mesh.
  std::vector<Vec3> findPath(Vec3 from, Vec3 to, Vec3 halfExtent = kSnapExtent) const;

  // ---- carving obstacles; the navigation system drives these ----
  using ObstacleId = std::uint32_t;  // 0 is no obstacle
  // The shape is centred on `center` and carved grown by the agent radius so bodies stay clear.
  // 0 when the obstacle could not be added (the log says why).
  ObstacleId addCylinder(Vec3 center, float radius, float height);
  ObstacleId addBox(Vec3 center, Vec3 halfExtents, float yawDegrees);
  void removeObstacle(ObstacleId id);
  // Rebuilds the tiles that obstacle changes touched; true when any tile changed.
  bool updateObstacles();
  // Starts rebuilding those tiles on a worker thread, the mesh unchanged meanwhile; they land at the
  // next finishObstacleUpdate, obstacle change or updateObstacles, whichever comes first.
  void startObstacleUpdate();
  // Waits for the rebuild begun by startObstacleUpdate and puts its tiles in; true when tiles came in
  // since it last said so (an obstacle change puts them in too).
  bool finishObstacleUpdate();

  dtNavMesh& detour() const;
  dtNavMeshQuery& query() const;

  struct Impl;

 private:
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hp

#include "engine/nav/nav_mesh.h"

#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/nav/nav_detour.h"

namespace hp {

// ---------------------------------------------------------------- Detour helpers

namespace nav {

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                         int maxCompressedSize, int* compressedSize) {
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, bufferSize);
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                                           int maxBufferSize, int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, compressedSize);
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

void WalkableFlags::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i)
    polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkableFlag : 0;
}

Snap snap(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 p, Vec3 halfExtent) {
  Snap s;
  if (!std::isfinite(p.x + p.y + p.z) || !std::isfinite(halfExtent.x + halfExtent.y + halfExtent.z)) return s;
  query.findNearestPoly(dt(p), dt(halfExtent), &filter, &s.ref, &s.point.x);
  // Detour picks among polygons whose bounds touch the box, so its answer can lie outside the box
  // (the rim of a carved hole around a point inside it); such a point is not near.
  const Vec3 off = glm::abs(s.point - p);
  if (off.x > halfExtent.x || off.y > halfExtent.y || off.z > halfExtent.z) s.ref = 0;
  return s;
}

bool planPath(const dtNavMeshQuery& query, const dtQueryFilter& filter, const Snap& start, const Snap& goal,
              PolyPath& out) {
  out.count = 0;
  if (!start.ref || !goal.ref) return false;
  query.findPath(start.ref, goal.ref, dt(start.point), dt(goal.point), &filter, out.polys, &out.count, kMaxPathPolys);
  if (out.count == 0) return false;
  out.complete = out.polys[out.count - 1] == goal.ref;
  out.end = goal.point;
  if (!out.complete) query.closestPointOnPoly(out.polys[out.count - 1], dt(goal.point), &out.end.x, nullptr);
  return true;
}

std::vector<Vec3> straightPath(const dtNavMeshQuery& query, Vec3 from, Vec3 to, const dtPolyRef* polys, int count) {
  float pts[kMaxStraightPoints * 3];
  int n = 0;
  query.findStraightPath(dt(from), dt(to), polys, count, pts, nullptr, nullptr, &n, kMaxStraightPoints);
  std::vector<Vec3> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(vec(&pts[i * 3]));
  return out;
}

float pathLength(const std::vector<Vec3>& points) {
  float d = 0;
  for (std::size_t i = 1; i < points.size(); ++i) d += distance(points[i - 1], points[i]);
  return d;
}

}  // namespace nav

// ---------------------------------------------------------------- queries

const Vec3 NavMesh::kOnMeshExtent{0.5f, 2.0f, 0.5f};
const Vec3 NavMesh::kSnapExtent{10.0f, 5.0f, 10.0f};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
dtNavMesh& NavMesh::detour() const { return *impl_->mesh; }
dtNavMeshQuery& NavMesh::query() const { return *impl_->query; }

int NavMesh::polygonCount() const {
  const dtNavMesh& mesh = *impl_->mesh;
  int n = 0;
  for (int i = 0; i < mesh.getMaxTiles(); ++i)
    if (const dtMeshTile* t = mesh.getTile(i); t->header) n += t->header->polyCount;
  return n;
}

std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, Vec3 halfExtent) const {
  nav::Snap s = nav::snap(*impl_->query, impl_->filter, p, halfExtent);
  if (!s.ref) return std::nullopt;
  return s.point;
}

bool NavMesh::reachable(Vec3 from, Vec3 to, Vec3 halfExtent) const {
  const dtNavMeshQuery& q = *impl_->query;
  nav::PolyPath path;
  return nav::planPath(q, impl_->filter, nav::snap(q, impl_->filter, from, halfExtent),
                       nav::snap(q, impl_->filter, to, halfExtent), path) &&
         path.complete;
}

std::vector<Vec3> NavMesh::findPath(Vec3 from, Vec3 to, Vec3 halfExtent) const {
  const dtNavMeshQuery& q = *impl_->query;
  const nav::Snap start = nav::snap(q, impl_->filter, from, halfExtent);
  nav::PolyPath path;
  if (!nav::planPath(q, impl_->filter, start, nav::snap(q, impl_->filter, to, halfExtent), path)) return {};
  return nav::straightPath(q, start.point, path.end, path.polys, path.count);
}

// ---------------------------------------------------------------- obstacles

namespace {

// The cache takes a bounded number of requests between updates; when they are used up, catching up
// first makes room.
template <class Request>
dtStatus withRoom(NavMesh& mesh, Request request) {
  dtStatus s = request();
  if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
    mesh.updateObstacles();
    s = request();
  }
  return s;
}

NavMesh::ObstacleId accepted(NavMesh::Impl& m, dtStatus s, dtObstacleRef ref) {
  if (dtStatusFailed(s)) {
    log::error("navigation: cannot carve more than " + std::to_string(m.settings.maxObstacles) +
               " obstacles at once; raise maxObstacles");
    return 0;
  }
  m.obstaclesDirty = true;
  return ref;
}

}  // namespace

NavMesh::ObstacleId NavMesh::addCylinder(Vec3 center, float radius, float height) {
  const Vec3 base = center - Vec3{0, height / 2, 0};
  const float r = radius + impl_->settings.agentRadius;
  dtObstacleRef ref = 0;
  const dtStatus s = withRoom(*this, [&] { return impl_->tileCache->addObstacle(nav::dt(base), r, height, &ref); });
  return accepted(*impl_, s, ref);
}

NavMesh::ObstacleId NavMesh::addBox(Vec3 center, Vec3 halfExtents, float yawDegrees) {
  const float r = impl_->settings.agentRadius;
  const Vec3 grown = halfExtents + Vec3{r, 0, r};
  dtObstacleRef ref = 0;
  const dtStatus s = withRoom(*this, [&] {
    return impl_->tileCache->addBoxObstacle(nav::dt(center), nav::dt(grown), yawDegrees * kDeg2Rad, &ref);
  });
  return accepted(*impl_, s, ref);
}

void NavMesh::removeObstacle(ObstacleId id) {
  if (!id) return;
  withRoom(*this, [&] { return impl_->tileCache->removeObstacle(id); });
  impl_->obstaclesDirty = true;
}

bool NavMesh::updateObstacles() {
  if (!impl_->obstaclesDirty) return false;
  // Each call rebuilds one touched tile; finishing them all now makes a change count from this frame.
  constexpr int kMaxTileBuilds = 1024;
  bool upToDate = false;
  for (int i = 0; i < kMaxTileBuilds && !upToDate; ++i) impl_->tileCache->update(0, impl_->mesh.get(), &upToDate);
  impl_->obstaclesDirty = !upToDate;
  return true;
}

}  // namespace hp

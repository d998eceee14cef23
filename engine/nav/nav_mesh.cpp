#include "engine/nav/nav_mesh.h"

#include <algorithm>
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

namespace {

// Detour's nearest polygon in a small box first: a big box costs every polygon in it. When the small
// box's answer is nearer (by Detour's own measure) than any polygon outside that box can be, the big
// box gives the same polygon and point, since the small box sees its polygons in the big box's order.
bool nearestInSmallBox(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 p, Vec3 halfExtent, Snap& s) {
  const Vec3 small = glm::min(halfExtent, Vec3(2.0f));
  bool over = false;
  if (dtStatusFailed(query.findNearestPoly(dt(p), dt(small), &filter, &s.ref, &s.point.x, &over)) || !s.ref) return false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  query.getAttachedNavMesh()->getTileAndPolyByRef(s.ref, &tile, &poly);
  const float climb = tile->header->walkableClimb;
  // A polygon outside the box is further than its half size along some axis; straight over or
  // under the point, Detour counts its height less the climb.
  const float reach = std::min({small.x, small.z, small.y - climb});
  if (reach <= 0) return false;
  const Vec3 off = p - s.point;
  const float over2 = std::max(0.0f, std::abs(off.y) - climb);
  const float d2 = over ? over2 * over2 : glm::dot(off, off);
  return d2 < 0.9f * reach * reach;  // a margin for rounding
}

}  // namespace

Snap snap(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 p, Vec3 halfExtent) {
  Snap s;
  if (!std::isfinite(p.x + p.y + p.z) || !std::isfinite(halfExtent.x + halfExtent.y + halfExtent.z)) return s;
  if (!nearestInSmallBox(query, filter, p, halfExtent, s)) {
    s = {};
    query.findNearestPoly(dt(p), dt(halfExtent), &filter, &s.ref, &s.point.x);
  }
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

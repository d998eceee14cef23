#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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

namespace nav {

Worker::~Worker() {
  {
    std::lock_guard guard(lock_);
    quit_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Worker::start(std::function<void()> job) {
  {
    std::lock_guard guard(lock_);
    job_ = std::move(job);
    state_ = State::Queued;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_one();
}

void Worker::finish() {
  std::unique_lock guard(lock_);
  done_.wait(guard, [this] { return state_ == State::Idle; });
}

void Worker::run() {
  std::unique_lock guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return quit_ || state_ == State::Queued; });
    if (quit_) return;
    state_ = State::Running;
    guard.unlock();
    job_();
    guard.lock();
    state_ = State::Idle;
    done_.notify_one();
  }
}

}  // namespace nav

namespace {

// The tiles an obstacle's coming or going rebuilds: those the cache itself finds for it.
void noteTouched(NavMesh::Impl& m, dtObstacleRef ref) {
  const dtTileCacheObstacle* ob = m.tileCache->getObstacleByRef(ref);
  if (!ob) return;
  float bmin[3], bmax[3];
  m.tileCache->getObstacleBounds(ob, bmin, bmax);
  dtCompressedTileRef found[DT_MAX_TOUCHED_TILES];
  int n = 0;
  m.tileCache->queryTiles(bmin, bmax, found, &n, DT_MAX_TOUCHED_TILES);
  for (int i = 0; i < n; ++i)
    if (std::find(m.touched.begin(), m.touched.end(), found[i]) == m.touched.end()) m.touched.push_back(found[i]);
}

// Each call rebuilds one touched tile; finishing them all makes a change count at once.
bool rebuildTouched(NavMesh::Impl& m, dtNavMesh& into) {
  constexpr int kMaxTileBuilds = 1024;
  bool upToDate = false;
  for (int i = 0; i < kMaxTileBuilds && !upToDate; ++i) m.tileCache->update(0, &into, &upToDate);
  return upToDate;
}

// Moves the tiles rebuilt into the scratch mesh into the mesh, in the order they were touched; a tile
// the scratch mesh lacks was carved away whole.
void landRebuilt(NavMesh::Impl& m) {
  for (dtCompressedTileRef ref : m.touched) {
    const dtTileCacheLayerHeader& h = *m.tileCache->getTileByRef(ref)->header;
    m.mesh->removeTile(m.mesh->getTileRefAt(h.tx, h.ty, h.tlayer), nullptr, nullptr);
    const dtMeshTile* built = m.scratch->getTileAt(h.tx, h.ty, h.tlayer);
    if (!built) continue;
    auto* data = static_cast<unsigned char*>(dtAlloc(built->dataSize, DT_ALLOC_PERM));
    if (data) std::memcpy(data, built->data, std::size_t(built->dataSize));
    if (!data || dtStatusFailed(m.mesh->addTile(data, built->dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      log::error("navigation: could not put a carved tile in");
    }
    m.scratch->removeTile(m.scratch->getTileRef(built), nullptr, nullptr);
  }
}

// Finishes a rebuild beside the frame, if one was started, and puts its tiles in.
void settle(NavMesh::Impl& m) {
  if (!m.rebuilding) return;
  m.worker.finish();
  m.rebuilding = false;
  landRebuilt(m);
  m.touched.clear();
  m.landed = true;
}

// Lands a rebuild beside the frame, then carves on this thread what is still to carve.
void catchUp(NavMesh::Impl& m) {
  settle(m);
  if (!m.obstaclesDirty) return;
  m.obstaclesDirty = !rebuildTouched(m, *m.mesh);
  m.touched.clear();
  m.landed = true;
}

// The cache takes a bounded number of requests between updates; when they are used up, catching up
// first makes room.
template <class Request>
dtStatus withRoom(NavMesh::Impl& m, Request request) {
  dtStatus s = request();
  if (dtStatusDetail(s, DT_BUFFER_TOO_SMALL)) {
    catchUp(m);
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
  noteTouched(m, ref);
  return ref;
}

}  // namespace

NavMesh::ObstacleId NavMesh::addCylinder(Vec3 center, float radius, float height) {
  settle(*impl_);
  const Vec3 base = center - Vec3{0, height / 2, 0};
  const float r = radius + impl_->settings.agentRadius;
  dtObstacleRef ref = 0;
  const dtStatus s = withRoom(*impl_, [&] { return impl_->tileCache->addObstacle(nav::dt(base), r, height, &ref); });
  return accepted(*impl_, s, ref);
}

NavMesh::ObstacleId NavMesh::addBox(Vec3 center, Vec3 halfExtents, float yawDegrees) {
  settle(*impl_);
  const float r = impl_->settings.agentRadius;
  const Vec3 grown = halfExtents + Vec3{r, 0, r};
  dtObstacleRef ref = 0;
  const dtStatus s = withRoom(*impl_, [&] {
    return impl_->tileCache->addBoxObstacle(nav::dt(center), nav::dt(grown), yawDegrees * kDeg2Rad, &ref);
  });
  return accepted(*impl_, s, ref);
}

void NavMesh::removeObstacle(ObstacleId id) {
  if (!id) return;
  settle(*impl_);
  withRoom(*impl_, [&] { return impl_->tileCache->removeObstacle(id); });
  noteTouched(*impl_, id);  // still there until the cache's next update
  impl_->obstaclesDirty = true;
}

bool NavMesh::updateObstacles() {
  catchUp(*impl_);
  return std::exchange(impl_->landed, false);
}

void NavMesh::startObstacleUpdate() {
  Impl& m = *impl_;
  if (m.rebuilding || !m.obstaclesDirty) return;
  if (!m.scratch) {
    m.scratch.reset(dtAllocNavMesh());
    if (m.scratch && dtStatusFailed(m.scratch->init(m.mesh->getParams()))) m.scratch.reset();
  }
  // The cache keeps at most 64 tiles to rebuild; past that only carving into the mesh itself puts
  // every change in.
  constexpr std::size_t kCacheUpdates = 64;
  if (!m.scratch || m.touched.size() > kCacheUpdates) return catchUp(m);
  m.rebuilding = true;
  m.worker.start([&m] { m.obstaclesDirty = !rebuildTouched(m, *m.scratch); });
}

bool NavMesh::finishObstacleUpdate() {
  settle(*impl_);
  return std::exchange(impl_->landed, false);
}

}  // namespace hp

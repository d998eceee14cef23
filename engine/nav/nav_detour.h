#pragma once
// Inside the navigation layer only: the Detour objects behind a NavMesh and the path helpers that
// the mesh queries and the agents share.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/nav/nav_mesh.h"

namespace hp::nav {

// Polygons are built without flags and Detour's default filter passes none of those, so every
// walkable polygon carries this one.
constexpr unsigned short kWalkableFlag = 1;
// As long as a crowd agent's corridor: a longer path is cut there and reads as partial.
constexpr int kMaxPathPolys = 256;
constexpr int kMaxStraightPoints = 256;
constexpr int kQueryNodes = 4096;  // search nodes of a path query [Limit: <= 65535]

inline const float* dt(const Vec3& v) { return &v.x; }
inline Vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

// Tile layers are stored as built: Debian ships no compressor for Detour and the tiles are small.
struct PassThroughCompressor final : dtTileCacheCompressor {
  int maxCompressedSize(int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed, int maxCompressedSize,
                    int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer, int maxBufferSize,
                      int* bufferSize) override;
};

struct WalkableFlags final : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct DetourDeleter {
  void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

struct Snap {
  dtPolyRef ref = 0;  // 0: no polygon in the box
  Vec3 point{};
};
Snap snap(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 p, Vec3 halfExtent);

struct PolyPath {
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  Vec3 end{};             // the goal, or the reachable point nearest to it
  bool complete = false;  // the path arrives at the goal's polygon
};
// The shortest polygon path from `start` towards `goal`; false when there is none at all.
bool planPath(const dtNavMeshQuery& query, const dtQueryFilter& filter, const Snap& start, const Snap& goal,
              PolyPath& out);
// Corners of the straight path from `from` along `polys` to `to`, both ends included.
std::vector<Vec3> straightPath(const dtNavMeshQuery& query, Vec3 from, Vec3 to, const dtPolyRef* polys, int count);
float pathLength(const std::vector<Vec3>& points);

}  // namespace hp::nav

namespace hp {

namespace nav {

// A thread that runs one job at a time beside the game's thread, kept for the mesh's life: starting a
// thread for each carve cost the game's thread more than waiting for this one does.
class Worker {
 public:
  ~Worker();
  void start(std::function<void()> job);
  void finish();  // the job is done when this returns

 private:
  void run();
  enum class State { Idle, Queued, Running };
  std::mutex lock_;
  std::condition_variable wake_, done_;
  State state_ = State::Idle;
  bool quit_ = false;
  std::function<void()> job_;
  std::thread thread_;
};

}  // namespace nav

struct NavMesh::Impl {
  NavMeshSettings settings;
  nav::PassThroughCompressor compressor;
  dtTileCacheAlloc alloc;
  nav::WalkableFlags meshProcess;
  dtQueryFilter filter;
  // Destroyed last to first: the query goes before the mesh it reads, the mesh before the cache.
  std::unique_ptr<dtTileCache, nav::DetourDeleter> tileCache;
  std::unique_ptr<dtNavMesh, nav::DetourDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, nav::DetourDeleter> query;
  bool obstaclesDirty = false;
  // Carving beside the frame (NavMesh::startObstacleUpdate): the cache rebuilds the tiles its
  // obstacles touched into `scratch`, which holds only those, and they move into `mesh` when it is done.
  std::unique_ptr<dtNavMesh, nav::DetourDeleter> scratch;
  std::vector<dtCompressedTileRef> touched;  // the tiles the pending obstacle changes rebuild
  bool rebuilding = false;                   // a rebuild beside the frame is started and not landed
  bool landed = false;                       // tiles came in since finishObstacleUpdate last said so
  nav::Worker worker;                        // last, so it stops before the cache goes
};

}  // namespace hp

// Building a NavMesh: the level is voxelised tile by tile into tile-cache layers, and the cache turns
// the layers into Detour tiles. Keeping the layers is what lets obstacles carve later without the
// level's geometry.
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/log.h"
#include "engine/nav/nav_detour.h"
#include "engine/nav/nav_text.h"

namespace hp {

namespace {

// Tiles are addressed with the polygon in 22 bits of a 32-bit polygon reference; a tile keeps at
// least 10 of them for its polygons.
constexpr int kMaxTileBits = 12;
constexpr unsigned kMaxBuildThreads = 8;

using nav::buildError;
constexpr const char* kNothingWalkable = "no walkable surface; check the floor's winding and the agent size";

int ilog2Ceil(int v) {
  int bits = 0;
  while ((1 << bits) < v) ++bits;
  return bits;
}

struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};
struct DtFree {
  void operator()(unsigned char* p) const { dtFree(p); }
};
using LayerData = std::unique_ptr<unsigned char, DtFree>;
struct Layer {
  LayerData data;
  int size = 0;
};

// The level as Recast reads it, with each triangle's area and footprint worked out once.
struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<float> footprint;  // min x, min z, max x, max z per triangle
  float bmin[3], bmax[3];

  explicit Soup(const NavMeshBuildInput& in) {
    for (Vec3 v : in.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    tris.assign(in.indices.begin(), in.indices.end());
    const int nv = int(in.vertices.size()), nt = int(tris.size() / 3);
    areas.assign(nt, 0);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, in.settings.agentMaxSlope, verts.data(), nv, tris.data(), nt, areas.data());
    for (int t = 0; t < nt && !in.areas.empty(); ++t)
      if (in.areas[t] == NavArea::Blocking) areas[t] = RC_NULL_AREA;
    rcCalcBounds(verts.data(), nv, bmin, bmax);
    footprint.resize(nt * 4);
    for (int t = 0; t < nt; ++t) {
      float* f = &footprint[t * 4];
      f[0] = f[2] = verts[tris[t * 3] * 3];
      f[1] = f[3] = verts[tris[t * 3] * 3 + 2];
      for (int k = 1; k < 3; ++k) {
        const float* v = &verts[tris[t * 3 + k] * 3];
        f[0] = std::min(f[0], v[0]), f[1] = std::min(f[1], v[2]);
        f[2] = std::max(f[2], v[0]), f[3] = std::max(f[3], v[2]);
      }
    }
  }
};

// Where the voxel grid lies. Neighbouring tiles must agree to the last bit on every cell boundary,
// or a wall on a boundary rasterizes on one side in one tile and on the other in the next, and the
// tiles do not join. So cells are a whole number of 1/64ths (exact in binary) and the origin is a
// whole number of cells minus half a cell, which also puts walls on round coordinates mid-cell.
struct Grid {
  float orig[3];
  int tilesX, tilesZ;
};

float exactCellSize(float cs) { return std::max(1.0f, std::round(cs * 64)) / 64; }

rcConfig baseConfig(const NavMeshSettings& s) {
  rcConfig c{};
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentMaxSlope;
  c.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
  c.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
  c.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
  c.tileSize = s.tileSize;
  c.borderSize = c.walkableRadius + 3;  // enough for erosion and region building to see past the edge
  c.width = c.height = c.tileSize + c.borderSize * 2;
  return c;
}

// Voxelises one tile and appends its walkable layers, ready for the tile cache.
std::string rasterizeTile(const Soup& soup, const Grid& grid, rcConfig cfg, int tx, int tz, dtTileCacheCompressor& comp,
                          std::vector<Layer>& out) {
  const int ts = cfg.tileSize, border = cfg.borderSize;
  cfg.bmin[0] = grid.orig[0] + float(tx * ts - border) * cfg.cs;
  cfg.bmin[1] = grid.orig[1];
  cfg.bmin[2] = grid.orig[2] + float(tz * ts - border) * cfg.cs;
  cfg.bmax[0] = grid.orig[0] + float((tx + 1) * ts + border) * cfg.cs;
  cfg.bmax[1] = soup.bmax[1];
  cfg.bmax[2] = grid.orig[2] + float((tz + 1) * ts + border) * cfg.cs;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  for (std::size_t t = 0; t < soup.areas.size(); ++t) {
    const float* f = &soup.footprint[t * 4];
    if (f[0] > cfg.bmax[0] || f[2] < cfg.bmin[0] || f[1] > cfg.bmax[2] || f[3] < cfg.bmin[2]) continue;
    tris.insert(tris.end(), &soup.tris[t * 3], &soup.tris[t * 3] + 3);
    areas.push_back(soup.areas[t]);
  }
  if (tris.empty()) return {};

  rcContext ctx(false);
  auto fail = [&](const char* step) { return buildError("could not ", step, " for tile (", tx, ", ", tz, ")"); };
  std::unique_ptr<rcHeightfield, RecastDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("make the heightfield");
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), int(soup.verts.size() / 3), tris.data(), areas.data(),
                            int(areas.size()), *solid, cfg.walkableClimb))
    return fail("rasterize the triangles");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, RecastDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compact the heightfield");
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode the walkable area");
  std::unique_ptr<rcHeightfieldLayerSet, RecastDeleter> lset(rcAllocHeightfieldLayerSet());
  if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset))
    return fail("build the layers");

  for (int i = 0; i < lset->nlayers; ++i) {
    const rcHeightfieldLayer& l = lset->layers[i];
    dtTileCacheLayerHeader h{};
    h.magic = DT_TILECACHE_MAGIC;
    h.version = DT_TILECACHE_VERSION;
    h.tx = tx, h.ty = tz, h.tlayer = i;
    std::memcpy(h.bmin, l.bmin, sizeof h.bmin);
    std::memcpy(h.bmax, l.bmax, sizeof h.bmax);
    h.width = (unsigned char)l.width, h.height = (unsigned char)l.height;
    h.minx = (unsigned char)l.minx, h.maxx = (unsigned char)l.maxx;
    h.miny = (unsigned char)l.miny, h.maxy = (unsigned char)l.maxy;
    h.hmin = (unsigned short)l.hmin, h.hmax = (unsigned short)l.hmax;
    unsigned char* data = nullptr;
    int size = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &h, l.heights, l.areas, l.cons, &data, &size)))
      return fail("store a layer");
    out.push_back({LayerData(data), size});
  }
  return {};
}

// Every tile, in row order. Tiles voxelise independently, so they are shared out over the cores; each
// keeps its layers apart until all are done and they are joined in row order, so the mesh (and the
// first error) is the same however the work was shared.
std::string rasterizeTiles(const Soup& soup, const Grid& grid, const rcConfig& cfg, dtTileCacheCompressor& comp,
                           std::vector<Layer>& out) {
  const int count = grid.tilesX * grid.tilesZ;
  std::vector<std::vector<Layer>> layers(static_cast<std::size_t>(count));
  std::vector<std::string> errors(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  const auto work = [&] {
    for (int i; (i = next++) < count;)
      errors[i] = rasterizeTile(soup, grid, cfg, i % grid.tilesX, i / grid.tilesX, comp, layers[i]);
  };
  {
    const unsigned threads = std::min({std::max(1u, std::thread::hardware_concurrency()), kMaxBuildThreads, unsigned(count)});
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
  }
  for (int i = 0; i < count; ++i) {
    if (!errors[i].empty()) return errors[i];
    for (Layer& l : layers[i]) out.push_back(std::move(l));
  }
  return {};
}

std::string initDetour(NavMesh::Impl& m, const dtTileCacheParams& tcp, const dtNavMeshParams& np, int layerCount) {
  m.tileCache.reset(dtAllocTileCache());
  if (!m.tileCache || dtStatusFailed(m.tileCache->init(&tcp, &m.alloc, &m.compressor, &m.meshProcess)))
    return buildError("could not make the tile cache for ", layerCount, " layers");
  m.mesh.reset(dtAllocNavMesh());
  if (!m.mesh || dtStatusFailed(m.mesh->init(&np)))
    return buildError("could not make the mesh for ", layerCount, " layers");
  m.query.reset(dtAllocNavMeshQuery());
  if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), nav::kQueryNodes)))
    return buildError("could not make the path query");
  m.filter.setIncludeFlags(nav::kWalkableFlag);
  return {};
}

std::string initDetour(NavMesh::Impl& m, const Grid& grid, int layerCount, int tileBits) {
  const NavMeshSettings& s = m.settings;
  dtTileCacheParams tcp{};
  std::memcpy(tcp.orig, grid.orig, sizeof tcp.orig);
  tcp.cs = s.cellSize, tcp.ch = s.cellHeight;
  tcp.width = tcp.height = s.tileSize;
  tcp.walkableHeight = s.agentHeight, tcp.walkableRadius = s.agentRadius, tcp.walkableClimb = s.agentMaxClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = 1 << tileBits;
  tcp.maxObstacles = s.maxObstacles;
  dtNavMeshParams np{};
  std::memcpy(np.orig, grid.orig, sizeof np.orig);
  np.tileWidth = np.tileHeight = s.tileSize * s.cellSize;
  np.maxTiles = 1 << tileBits;
  np.maxPolys = 1 << (22 - tileBits);
  return initDetour(m, tcp, np, layerCount);
}

unsigned char* duplicate(const unsigned char* data, int size) {
  auto* out = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
  if (out) std::memcpy(out, data, std::size_t(size));
  return out;
}

// The grid over the level, or an error when it would take too many tiles.
std::string layGrid(const Soup& soup, const NavMeshSettings& s, Grid& grid) {
  for (int a : {0, 2}) grid.orig[a] = std::floor(soup.bmin[a] / s.cellSize) * s.cellSize - s.cellSize / 2;
  grid.orig[1] = soup.bmin[1] - s.cellHeight / 2;  // a floor on a round height also tops out mid-voxel
  // Counted in doubles first: a stray far-away vertex must give an error, not a billion tiles.
  const double tileWorld = double(s.tileSize) * s.cellSize;
  const double spanX = std::ceil((double(soup.bmax[0]) - grid.orig[0]) / tileWorld);
  const double spanZ = std::ceil((double(soup.bmax[2]) - grid.orig[2]) / tileWorld);
  if (spanX * spanZ > double(1 << kMaxTileBits))
    return buildError("the level spans ", spanX, " x ", spanZ, " tiles, more than ", 1 << kMaxTileBits,
                      "; raise tileSize or cellSize");
  grid.tilesX = int(spanX), grid.tilesZ = int(spanZ);
  return {};
}

}  // namespace

NavMeshBuild NavMesh::build(const NavMeshBuildInput& input) {
  if (std::string e = input.validate(); !e.empty()) return {nullptr, e};
  NavMeshSettings settings = input.settings;
  settings.cellSize = exactCellSize(settings.cellSize);
  const Soup soup(input);
  Grid grid{};
  if (std::string e = layGrid(soup, settings, grid); !e.empty()) return {nullptr, e};
  const rcConfig cfg = baseConfig(settings);

  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  std::vector<Layer> layers;
  if (std::string e = rasterizeTiles(soup, grid, cfg, impl->compressor, layers); !e.empty()) return {nullptr, e};
  const int tileBits = ilog2Ceil(int(layers.size()));
  if (tileBits > kMaxTileBits)
    return {nullptr, buildError("the level needs ", layers.size(), " tile layers, more than ", 1 << kMaxTileBits)};
  if (std::string e = initDetour(*impl, grid, int(layers.size()), tileBits); !e.empty()) return {nullptr, e};

  for (Layer& l : layers) {
    if (dtStatusFailed(impl->tileCache->addTile(l.data.get(), l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
      return {nullptr, buildError("could not add a tile layer to the cache")};
    l.data.release();  // the cache owns it now
  }
  for (int tz = 0; tz < grid.tilesZ; ++tz)
    for (int tx = 0; tx < grid.tilesX; ++tx)
      if (dtStatusFailed(impl->tileCache->buildNavMeshTilesAt(tx, tz, impl->mesh.get())))
        return {nullptr, buildError("could not build the polygons of tile (", tx, ", ", tz, ")")};
  auto mesh = std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
  if (mesh->polygonCount() == 0) return {nullptr, buildError(kNothingWalkable)};
  return {std::move(mesh), {}};
}

std::unique_ptr<NavMesh> NavMesh::copy() const {
  auto impl = std::make_unique<Impl>();
  impl->settings = impl_->settings;
  const dtTileCache& cache = *impl_->tileCache;
  const dtNavMesh& mesh = *impl_->mesh;
  if (std::string e = initDetour(*impl, *cache.getParams(), *mesh.getParams(), cache.getTileCount()); !e.empty()) {
    log::error(e);
    return nullptr;
  }
  // In the order of their slots, which is the order they were built in: the copy's tiles get the
  // same slots and link up the same way, so its polygon references and paths are the original's.
  for (int i = 0; i < cache.getTileCount(); ++i) {
    const dtCompressedTile* t = cache.getTile(i);
    if (!t->header) continue;
    unsigned char* data = duplicate(t->data, t->dataSize);
    if (!data || dtStatusFailed(impl->tileCache->addTile(data, t->dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      dtFree(data);
      log::error(buildError("could not copy a tile layer"));
      return nullptr;
    }
  }
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh.getTile(i);
    if (!t->header) continue;
    unsigned char* data = duplicate(t->data, t->dataSize);
    if (!data || dtStatusFailed(impl->mesh->addTile(data, t->dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      log::error(buildError("could not copy the polygons of a tile"));
      return nullptr;
    }
  }
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

}  // namespace hp

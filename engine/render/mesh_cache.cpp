#include "engine/render/mesh_cache.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace hp::render {

GpuMesh upload(const Mesh& mesh) {
  // An index past the vertices would make the GL read outside the buffer: such a mesh is not drawn.
  if (std::any_of(mesh.indices.begin(), mesh.indices.end(), [&](unsigned i) { return i >= mesh.positions.size(); })) {
    log::error("render: a mesh indexes past its " + std::to_string(mesh.positions.size()) + " vertices; not drawn");
    return {};
  }
  std::vector<float> v;
  v.reserve(mesh.positions.size() * GpuMesh::kFloatsPerVertex);
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    Vec3 p = mesh.positions[i];
    Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3{0, 1, 0};
    Color c = i < mesh.colors.size() ? mesh.colors[i] : Color{};
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
  }
  return GpuMesh(v.data(), v.size(), mesh.indices.data(), mesh.indices.size() / 3 * 3);
}

const CachedMesh& MeshCache::get(const std::shared_ptr<const Mesh>& mesh) {
  auto it = entries_.find(mesh.get());
  // The same address with an expired owner is a new mesh that reused freed memory.
  bool fresh = it != entries_.end() && !it->second.source.owner_before(mesh) && !mesh.owner_before(it->second.source);
  if (fresh) return it->second.mesh;
  Slot& e = entries_[mesh.get()];
  e.source = mesh;
  e.mesh.gpu = upload(*mesh);
  ++uploads_;
  e.mesh.boundsMin = e.mesh.boundsMax = mesh->positions.empty() ? Vec3{0, 0, 0} : mesh->positions[0];
  for (Vec3 p : mesh->positions) {
    e.mesh.boundsMin = glm::min(e.mesh.boundsMin, p);
    e.mesh.boundsMax = glm::max(e.mesh.boundsMax, p);
  }
  return e.mesh;
}

void MeshCache::collect() {
  std::erase_if(entries_, [](const auto& kv) { return kv.second.source.expired(); });
}

}  // namespace hp::render

#pragma once
// GPU copies of the meshes renderers share. A mesh is uploaded as its scene loads (or when first
// drawn) and freed once no renderer holds it any more; meshes are immutable once shared, so a copy never goes stale.
#include <memory>
#include <unordered_map>

#include "engine/gfx/mesh.h"
#include "engine/render/gl_program.h"

namespace hp::render {

GpuMesh upload(const Mesh& mesh);

struct CachedMesh {
  GpuMesh gpu;
  Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  // local space
};

class MeshCache {
 public:
  const CachedMesh& get(const std::shared_ptr<const Mesh>& mesh);
  // Frees the copies of meshes nobody holds; call once a frame.
  void collect();
  std::size_t size() const { return entries_.size(); }
  long uploads() const { return uploads_; }  // ever made, freed ones too

 private:
  struct Slot {
    std::weak_ptr<const Mesh> source;
    CachedMesh mesh;
  };
  std::unordered_map<const Mesh*, Slot> entries_;
  long uploads_ = 0;
};

}  // namespace hp::render

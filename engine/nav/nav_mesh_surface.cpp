/*
 * Builds a mesh and hands it to the navigation system, which keeps it; the surface can reach it
 * only while it is still the recorded owner.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/core/engine.h"
#include "engine/nav/navigation_system.h"

namespace hp {

std::string NavMeshSurface::build(const NavMeshBuildInput& input) {
  NavMeshBuild built = NavMesh::build(input);
  if (!built.mesh) return built.error;
  engine().system<NavigationSystem>().setMesh(std::move(built.mesh), *this);
  return {};
}

NavMesh* NavMeshSurface::mesh() const {
  NavigationSystem& sys = engine().system<NavigationSystem>();
  return sys.owner_ == this ? sys.mesh() : nullptr;
}

}  // namespace hp

#pragma once
// The navigation mesh of a scene, owned by one of its objects: the scene builder builds it from the
// level's geometry, and it goes with the scene (the agents still enabled then wait off the mesh).
#include <string>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace hp {

class NavMeshSurface : public Component {
 public:
  // Builds the mesh and makes it the one agents walk on; enabled agents are placed on it at once.
  // Empty on success; otherwise one line saying what is wrong, and the current mesh stays.
  std::string build(const NavMeshBuildInput& input);
  // The mesh this surface built, while it is the current one.
  NavMesh* mesh() const;
};

}  // namespace hp

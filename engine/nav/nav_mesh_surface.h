#pragma once
// The navigation mesh of a scene, owned by one of its objects: the scene builder builds it from the
// level's geometry, and it goes with the scene (the agents still enabled then wait off the mesh).
#include <string>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace hp {

class NavMeshSurface : public Component {
 public:
  // Agents in the crowd at once, fixed when this surface's mesh becomes the current one; more wait
  // off the mesh [Limit: >= 1].
  int crowdCapacity = 32;
  // Obstacles carve on a worker thread beside the next frame, and the tiles they touch land a frame
  // later, so no frame waits for a rebuild; off, they are rebuilt on the frame and count at once.
  // Fixed, as the capacity is.
  bool carveBesideFrames = false;

  // Builds the mesh and makes it the one agents walk on; enabled agents are placed on it at once.
  // Empty on success; otherwise one line saying what is wrong, and the current mesh stays.
  std::string build(const NavMeshBuildInput& input);
  // The mesh this surface built, while it is the current one.
  NavMesh* mesh() const;
};

}  // namespace hp

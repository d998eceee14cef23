#pragma once
// Something agents path around while it is enabled: a cylinder or a box centred on its object. A
// carving obstacle cuts its shape, grown by the agents' radius, out of the navigation mesh; the cut
// follows the object when it moves further than moveThreshold, and goes when the obstacle is disabled.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace hp {

class NavMeshObstacle : public Component {
 public:
  enum class Shape { Cylinder, Box };

  // Read every frame; a change re-carves.
  Shape shape = Shape::Cylinder;
  float radius = 0.5f;         // cylinder [Limit: > 0]
  float height = 2.0f;         // cylinder, centred on the object [Limit: > 0]
  Vec3 size{1, 2, 1};          // box, whole edges, turned with the object about the vertical [Limit: > 0]
  bool carving = true;         // agents only see carving obstacles; the crowd itself avoids only agents
  float moveThreshold = 0.1f;  // moving further than this re-carves at the new place [Limit: >= 0]

  // The shape is cut out of the mesh right now.
  bool carved() const { return id_ != 0; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  struct Cut {
    Shape shape;
    Vec3 center;
    float yaw;
    float radius, height;
    Vec3 size;
  };
  Cut wanted() const;
  bool valid() const;
  bool stale(const Cut& now) const;
  // Carves, re-carves or uncarves so the mesh matches the obstacle.
  void sync(NavMesh& mesh);
  // Takes the cut out of `mesh`; with no mesh, only forgets it.
  void uncarve(NavMesh* mesh);

  NavMesh::ObstacleId id_ = 0;  // 0 also when the mesh refused the cut
  bool requested_ = false;      // cut_ was asked of the mesh; asked again only once it is stale
  Cut cut_{};
  bool warnedInvalid_ = false;
};

}  // namespace hp

#pragma once
// Runs the scene's agents on its navigation mesh. Once a frame, after the updates: obstacle changes
// are carved, the crowd steps by the scaled frame time (so nothing walks at time scale 0), and each
// agent's object is moved and turned to follow its crowd agent.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

class dtCrowd;

namespace hp {

class NavMesh;
class NavMeshAgent;
class NavMeshObstacle;
enum class ObstacleAvoidance;
class NavMeshSurface;

class NavigationSystem final : public System {
 public:
  static constexpr float kMaxAgentRadius = 2.0f;  // larger agents are steered as if this big [Limit: > 0]

  explicit NavigationSystem(Engine& engine);
  ~NavigationSystem() override;

  // The mesh agents walk on; null when none was built or the surface that built it is gone.
  NavMesh* mesh();
  // Makes `mesh` the current one for as long as `owner` lives; the enabled agents are placed on it.
  void setMesh(std::unique_ptr<NavMesh> mesh, NavMeshSurface& owner);
  // Agents the current mesh's crowd holds (its surface's crowdCapacity).
  int crowdCapacity() const { return crowdCapacity_; }
  // Goes up by one every time carving changes the mesh.
  std::uint64_t revision() const { return revision_; }

  void afterUpdate(float dt) override;

  // The crowd's avoidance settings for a level (None has none: its agents do not avoid).
  static int avoidanceSlot(ObstacleAvoidance level);

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  friend class NavMeshSurface;
  struct CrowdDeleter {
    void operator()(dtCrowd* c) const;
  };
  void add(NavMeshAgent& a);
  void remove(NavMeshAgent& a);
  void add(NavMeshObstacle& o) { obstacles_.push_back(&o); }
  void remove(NavMeshObstacle& o);
  dtCrowd* crowd() const { return crowd_.get(); }
  void dropMesh();

  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;  // declared after the mesh it walks on, so it goes first
  Ref<NavMeshSurface> owner_;
  std::vector<NavMeshAgent*> agents_;  // enabled ones, in the order they were enabled
  std::vector<NavMeshObstacle*> obstacles_;
  std::uint64_t revision_ = 0;
  int crowdCapacity_ = 0;
  bool carveBesideFrames_ = false;
};

}  // namespace hp

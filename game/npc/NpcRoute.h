#pragma once
// The walk the roaming NPCs share: the waypoints are marker volumes, the NPC's agent walks to one of
// them, and the NPC knows it is there when its marker sensor reports that very point.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"

class NpcRoute {
 public:
  // An agent that stands this long, in game time, without reaching its aim will not reach it.
  static constexpr double kStrandedSeconds = 1.0;

  std::vector<hp::Vec3> movingPoints;
  std::int32_t movingPointsCount = 0;
  hp::Vec3 aimPoint{0, 0, 0};

  // The positions of the children of `parent`, in child order.
  void Collect(const hp::GameObject* parent);
  // The point becomes the aim; an enabled agent is sent there, a disabled one keeps it for later.
  void SetTarget(hp::NavMeshAgent& agent, hp::Vec3 _position);
  // A waypoint other than the aim, uniformly drawn. With no other waypoint the aim stays as it is.
  void SetRandomTarger(hp::NavMeshAgent& agent, hp::Random& random);
  bool IsAim(hp::Vec3 p) const { return hp::samePoint(p, aimPoint); }

  // Asked every frame while the NPC means to walk to its aim: true once its agent has stood without a
  // path for kStrandedSeconds (the aim cannot be reached, or it stands where no marker reports the
  // aim). It then starts counting again.
  bool Stranded(const hp::NavMeshAgent& agent, double now);
  // The NPC does not mean to walk for now (it stands, rushes, is carried): the count starts afresh.
  void Settle() { standingSince_ = -1; }

 private:
  double standingSince_ = -1;
};

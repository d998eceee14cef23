#pragma once
// A character that walks the navigation mesh: give it a destination and the crowd steers it there
// around walls, carved obstacles and other agents, moving and turning its object every frame.
//
// While enabled the agent owns its object's position: move it with warp(), not through the transform
// (the next frame puts it back). Disabling takes it off the mesh and leaves the object where it is, so
// a carrier can move it; enabling puts it back on the mesh at the object's position, with no destination.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

struct dtCrowdAgent;

namespace hp {

class NavigationSystem;

enum class NavPathStatus {
  Complete,  // the path ends at the destination
  Partial,   // the destination cannot be reached; the path ends at the reachable point nearest to it
  Invalid,   // no path: no destination, or the agent is not on a mesh
};

// How hard an agent looks for a way past other agents and the mesh's edges while it walks: each step
// up tries more velocities every frame (None: it only follows its path and is pushed apart).
enum class ObstacleAvoidance { None, Low, Medium, Good, High };

class NavMeshAgent : public Component {
 public:
  // Read every frame, so changes act at once.
  float speed = 3.5f;           // top speed, units/s; below 0 reads as 0 [Limit: >= 0]
  float acceleration = 8.0f;    // units/s² [Limit: >= 0]
  float angularSpeed = 120.0f;  // turning towards the direction of travel, degrees/s [Limit: >= 0]
  float stoppingDistance = 0;   // stops this far along the path short of the destination [Limit: >= 0]
  float radius = 0.5f;          // for keeping clear of other agents [Limit: 0 < x <= kMaxAgentRadius]
  float height = 2.0f;          // [Limit: > 0]
  bool isStopped = false;       // brakes and stands, keeping the path for when it is cleared
  ObstacleAvoidance obstacleAvoidance = ObstacleAvoidance::High;
  // Off, it walks its path by itself for a fraction of a crowd agent's frame cost: it keeps clear of
  // no other agent and no agent keeps clear of it (its avoidance level does not count).
  bool inCrowd = true;

  NavMeshAgent();
  ~NavMeshAgent() override;

  // Plans a path to the mesh point nearest `target` (searched generously around it). When that point
  // cannot be reached the agent walks to the reachable point nearest to it and stands there; it plans
  // again only when carving changes the mesh. False, changing nothing, when the agent is not on the
  // mesh or there is no mesh near `target`.
  bool setDestination(Vec3 target);
  // The destination as snapped to the mesh.
  Vec3 destination() const { return destination_; }
  // Moves the agent and its object to the mesh point nearest `position` and clears its path. False,
  // changing nothing, when the agent is not on the mesh or there is no mesh near `position`.
  bool warp(Vec3 position);

  // On its way: a path is set and its end is not reached yet.
  bool hasPath() const;
  // Always false: paths are planned when the destination is set.
  bool pathPending() const { return false; }
  NavPathStatus pathStatus() const;
  // Along the path to its end (the partial end when the destination is unreachable); once there, what
  // was left on arrival; 0 with no destination.
  float remainingDistance() const;
  Vec3 velocity() const;
  bool isOnNavMesh() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  enum class Leg { None, Moving, Arrived };

  NavigationSystem& system() const;
  // On the current mesh; asking first lets a mesh whose surface is gone take the agent off.
  bool onMesh() const;
  bool place(Vec3 position);
  void unplace();
  bool alone() const { return slot_ == kAloneSlot; }
  // Its walking state: the crowd's, or its own when it walks alone.
  const dtCrowdAgent& state() const;
  dtCrowdAgent& editableState();
  // Carving took its polygon or cut its way ahead (a crowd agent hears it from the crowd).
  bool lostWay();
  void walkAlone(float dt);
  bool plan(Vec3 target);
  void beforeCrowd();
  void afterCrowd(float dt);
  void checkArrival();
  void turn(float dt);
  float liveRemaining() const;
  bool endShortOfDestination() const;

  static constexpr int kAloneSlot = 1 << 30;  // on the mesh, not in the crowd
  int slot_ = -1;  // index in the crowd, kAloneSlot, or -1 while off the mesh
  std::unique_ptr<dtCrowdAgent> own_;  // its state while it walks alone
  std::uint64_t seenRevision_ = 0;     // the mesh it last checked its way on, walking alone
  float cornerAge_ = 0;                // seconds since a lone walker last looked its corners up
  bool cornersMoved_ = false;          // ... and it has not checked the way ahead since
  bool warnedOffMesh_ = false;
  Leg leg_ = Leg::None;
  Vec3 requested_{};      // the destination as asked for
  Vec3 destination_{};    // ... and as snapped to the mesh
  bool partial_ = false;  // the current or last path ends short of the destination
  bool snapped_ = false;  // the destination asked for is off the mesh
  std::uint64_t planRevision_ = 0;
  float remainingAtArrival_ = 0;
};

}  // namespace hp

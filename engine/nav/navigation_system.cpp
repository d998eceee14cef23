/*
 * Holds the current mesh and its crowd, and steps them once a frame for the registered agents and
 * obstacles. The mesh lasts as long as its surface: mesh() drops it once owner_ is empty, so the
 * other methods ask mesh() before they touch the crowd or a cut. Agents and obstacles stay
 * registered when a mesh goes, ready for the next one.
 */
#include "engine/nav/navigation_system.h"

#include <DetourCrowd.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/nav/nav_detour.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_surface.h"

namespace hp {

void NavigationSystem::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

namespace {

// Velocity samples per frame: (1 + divisions x rings) x depth. High is the crowd's own default.
void setAvoidanceLevels(dtCrowd& crowd) {
  struct Pattern {
    ObstacleAvoidance level;
    unsigned char divs, rings, depth;
  };
  constexpr Pattern patterns[] = {{ObstacleAvoidance::Low, 5, 2, 1},
                                  {ObstacleAvoidance::Medium, 5, 2, 2},
                                  {ObstacleAvoidance::Good, 7, 2, 3}};
  for (const Pattern& p : patterns) {
    // Starting from slot 0 changes only the sampling: Low takes (1 + 5 x 2) x 1 = 11 samples, Good
    // (1 + 7 x 2) x 3 = 45.
    dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
    params.adaptiveDivs = p.divs;
    params.adaptiveRings = p.rings;
    params.adaptiveDepth = p.depth;
    crowd.setObstacleAvoidanceParams(NavigationSystem::avoidanceSlot(p.level), &params);
  }
}

}  // namespace

int NavigationSystem::avoidanceSlot(ObstacleAvoidance level) {
  switch (level) {
    case ObstacleAvoidance::Low:
      return 1;
    case ObstacleAvoidance::Medium:
      return 2;
    case ObstacleAvoidance::Good:
      return 3;
    default:
      return 0;
  }
}

NavigationSystem::NavigationSystem(Engine&) {}
NavigationSystem::~NavigationSystem() = default;

NavMesh* NavigationSystem::mesh() {
  if (mesh_ && !owner_) dropMesh();
  return mesh_.get();
}

void NavigationSystem::setMesh(std::unique_ptr<NavMesh> mesh, NavMeshSurface& owner) {
  dropMesh();
  const int capacity = std::max(1, owner.crowdCapacity);
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(capacity, kMaxAgentRadius, &mesh->detour())) {
    log::error("navigation: could not make the crowd for " + std::to_string(capacity) + " agents");
    return;
  }
  crowd->getEditableFilter(0)->setIncludeFlags(nav::kWalkableFlag);
  setAvoidanceLevels(*crowd);
  // Moving the pointer leaves the mesh at its address, so the crowd set up on it above stays
  // attached.
  mesh_ = std::move(mesh);
  crowd_ = std::move(crowd);
  owner_ = &owner;
  crowdCapacity_ = capacity;
  carveBesideFrames_ = owner.carveBesideFrames;
  for (NavMeshAgent* a : agents_) a->place(a->transform().position());
}

void NavigationSystem::dropMesh() {
  for (NavMeshAgent* a : agents_) a->slot_ = -1, a->leg_ = NavMeshAgent::Leg::None;
  // The whole mesh goes, so the cuts are only forgotten; with requested_ cleared, the next sync
  // carves them into the new mesh.
  for (NavMeshObstacle* o : obstacles_) o->uncarve(nullptr);
  crowd_.reset();
  mesh_.reset();
  owner_.reset();
}

void NavigationSystem::add(NavMeshAgent& a) {
  agents_.push_back(&a);
  if (mesh()) a.place(a.transform().position());
}

void NavigationSystem::remove(NavMeshAgent& a) {
  if (mesh()) a.unplace();
  std::erase(agents_, &a);
}

void NavigationSystem::remove(NavMeshObstacle& o) {
  o.uncarve(mesh());
  std::erase(obstacles_, &o);
}

void NavigationSystem::afterUpdate(float dt) {
  NavMesh* m = mesh();
  if (!m) return;
  // Last frame's update is finished before sync changes the obstacles.
  bool carved = m->finishObstacleUpdate();
  for (NavMeshObstacle* o : obstacles_) o->sync(*m);
  // In the other branch updateObstacles stands left of the ||, so it runs even when carved is
  // already true.
  if (carveBesideFrames_)
    m->startObstacleUpdate();
  else
    carved = m->updateObstacles() || carved;
  if (carved) ++revision_;
  for (NavMeshAgent* a : agents_) a->beforeCrowd();
  // At dt 0 the crowd stands still, but carving and both agent passes still run.
  if (dt > 0) crowd_->update(dt, nullptr);
  for (NavMeshAgent* a : agents_) a->afterCrowd(dt);
}

}  // namespace hp

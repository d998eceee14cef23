#include "engine/nav/nav_mesh_agent.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_detour.h"
#include "engine/nav/navigation_system.h"

namespace hp {

namespace {

constexpr float kArriveDistance = 0.05f;  // this close to the end of its path an agent is there
constexpr float kSamePlace = 0.05f;       // a path ending this close to the destination reaches it
constexpr float kTurnMinSpeed = 0.1f;     // slower than this an agent keeps its facing

// NaN and negative settings read as 0.
float nonNegative(float v) { return v > 0 ? v : 0; }

dtCrowdAgentParams crowdParams(const NavMeshAgent& a, bool walking) {
  dtCrowdAgentParams p{};
  p.radius = a.radius > 0.05f ? std::min(a.radius, NavigationSystem::kMaxAgentRadius) : 0.05f;
  p.height = a.height > 0.1f ? a.height : 0.1f;
  p.maxAcceleration = nonNegative(a.acceleration);
  p.maxSpeed = a.isStopped ? 0 : nonNegative(a.speed);
  p.collisionQueryRange = p.radius * 12;
  p.separationWeight = 2;
  // The corridor is walked by its corners, which already cut every corner they can see round; Detour's
  // shortcuts of the corridor (visibility and topology) cost a tenth of a crowd frame, and the chase
  // plays as well without them.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
  // Avoidance steers away from the mesh's edges too, so a standing agent would drift off a
  // destination next to a wall: only walking agents avoid.
  if (walking && a.obstacleAvoidance != ObstacleAvoidance::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = static_cast<unsigned char>(NavigationSystem::avoidanceSlot(a.obstacleAvoidance));
  return p;
}

// A lone walker's state, set up on first use and kept for its later placings.
bool placeAlone(std::unique_ptr<dtCrowdAgent>& own, const nav::Snap& at, const dtCrowdAgentParams& params) {
  if (!own) {
    own = std::make_unique<dtCrowdAgent>();
    if (!own->corridor.init(nav::kMaxPathPolys)) {
      own.reset();
      return false;
    }
  }
  dtCrowdAgent& ag = *own;
  ag.corridor.reset(at.ref, nav::dt(at.point));
  std::copy_n(nav::dt(at.point), 3, ag.npos);
  std::fill_n(ag.vel, 3, 0.0f);
  ag.ncorners = 0;
  ag.params = params;
  return true;
}

// Where a lone walker wants to go: at full speed towards the next corner, slowing down within two
// radii of the end as crowd agents do.
Vec3 wantedVelocity(const dtCrowdAgent& ag) {
  const Vec3 at = nav::vec(ag.npos);
  Vec3 dir = nav::vec(ag.cornerVerts) - at;
  dir.y = 0;
  const float len = glm::length(dir);
  if (len < 1e-4f) return Vec3{0};
  float scale = 1;
  if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) {
    const Vec3 end = nav::vec(&ag.cornerVerts[(ag.ncorners - 1) * 3]);
    const float slowDown = ag.params.radius * 2;
    scale = std::min(glm::length(Vec2{end.x - at.x, end.z - at.z}), slowDown) / slowDown;
  }
  return dir / len * ag.params.maxSpeed * scale;
}

std::string describe(Vec3 p) {
  std::ostringstream out;
  out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return out.str();
}

}  // namespace

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

NavigationSystem& NavMeshAgent::system() const { return engine().system<NavigationSystem>(); }

const dtCrowdAgent& NavMeshAgent::state() const { return alone() ? *own_ : *system().crowd()->getAgent(slot_); }
dtCrowdAgent& NavMeshAgent::editableState() { return alone() ? *own_ : *system().crowd()->getEditableAgent(slot_); }

void NavMeshAgent::onEnable() { system().add(*this); }
void NavMeshAgent::onDisable() { system().remove(*this); }

// ---------------------------------------------------------------- on and off the mesh

bool NavMeshAgent::place(Vec3 position) {
  NavigationSystem& sys = system();
  NavMesh* mesh = sys.mesh();
  if (!mesh) return false;
  dtCrowd& crowd = *sys.crowd();
  const nav::Snap at = nav::snap(mesh->query(), *crowd.getFilter(0), position, NavMesh::kSnapExtent);
  if (at.ref) {
    const dtCrowdAgentParams params = crowdParams(*this, false);
    if (!inCrowd)
      slot_ = placeAlone(own_, at, params) ? kAloneSlot : -1;
    else
      slot_ = crowd.addAgent(nav::dt(at.point), &params);
    seenRevision_ = sys.revision();
  }
  if (slot_ < 0) {
    if (!warnedOffMesh_)
      log::warning("NavMeshAgent on '" + gameObject().name() + "' waits off the navigation mesh: " +
                   (!at.ref  ? "no mesh near " + describe(position)
                    : inCrowd ? "the crowd is full (" + std::to_string(sys.crowdCapacity()) + " agents)"
                              : "no memory for its path"));
    warnedOffMesh_ = true;
    return false;
  }
  warnedOffMesh_ = false;
  leg_ = Leg::None;
  partial_ = false;
  transform().setPosition(at.point);
  return true;
}

void NavMeshAgent::unplace() {
  if (slot_ >= 0 && !alone()) system().crowd()->removeAgent(slot_);
  slot_ = -1;
  leg_ = Leg::None;
}

bool NavMeshAgent::onMesh() const { return system().mesh() && slot_ >= 0; }
bool NavMeshAgent::isOnNavMesh() const { return onMesh(); }

bool NavMeshAgent::warp(Vec3 position) {
  if (!onMesh() || !system().mesh()->nearestPoint(position, NavMesh::kSnapExtent)) return false;
  unplace();
  return place(position);
}

// ---------------------------------------------------------------- paths

bool NavMeshAgent::setDestination(Vec3 target) { return onMesh() && plan(target); }
bool NavMeshAgent::hasPath() const { return onMesh() && leg_ == Leg::Moving; }

bool NavMeshAgent::plan(Vec3 target) {
  NavigationSystem& sys = system();
  const dtNavMeshQuery& query = sys.mesh()->query();
  dtCrowd& crowd = *sys.crowd();
  const dtQueryFilter& filter = *crowd.getFilter(0);
  dtCrowdAgent& ag = editableState();
  nav::Snap start{ag.corridor.getFirstPoly(), nav::vec(ag.npos)};
  if (!query.isValidPolyRef(start.ref, &filter))  // carved away while the crowd stood still
    start = nav::snap(query, filter, start.point, NavMesh::kSnapExtent);
  const nav::Snap goal = nav::snap(query, filter, target, NavMesh::kSnapExtent);
  nav::PolyPath path;
  if (!nav::planPath(query, filter, start, goal, path)) return false;

  // The path is handed to the crowd whole, so the agent sets off this frame. A partial path ends at
  // its own last polygon: the crowd then sees it as complete and never re-plans towards the goal.
  ag.corridor.setCorridor(nav::dt(path.end), path.polys, path.count);
  ag.boundary.reset();
  ag.partial = false;
  ag.targetRef = path.polys[path.count - 1];
  std::copy_n(nav::dt(path.end), 3, ag.targetPos);
  ag.targetPathqRef = DT_PATHQ_INVALID;
  ag.targetReplan = false;
  ag.targetReplanTime = 0;
  ag.targetState = DT_CROWDAGENT_TARGET_VALID;
  if (alone()) ag.ncorners = 0;  // a lone walker looks its corners up again

  requested_ = target;
  destination_ = goal.point;
  partial_ = !path.complete;
  snapped_ = glm::length(Vec2{goal.point.x - target.x, goal.point.z - target.z}) > kSamePlace;
  planRevision_ = sys.revision();
  leg_ = Leg::Moving;
  return true;
}

bool NavMeshAgent::endShortOfDestination() const {
  const dtCrowdAgent& ag = state();
  return distance(nav::vec(ag.corridor.getTarget()), destination_) > kSamePlace;
}

float NavMeshAgent::liveRemaining() const {
  NavigationSystem& sys = system();
  const dtCrowdAgent& ag = state();
  return nav::pathLength(nav::straightPath(sys.mesh()->query(), nav::vec(ag.npos), nav::vec(ag.corridor.getTarget()),
                                           ag.corridor.getPath(), ag.corridor.getPathCount()));
}

NavPathStatus NavMeshAgent::pathStatus() const {
  if (!onMesh() || leg_ == Leg::None) return NavPathStatus::Invalid;
  const bool partial = partial_ || (leg_ == Leg::Moving && endShortOfDestination());
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavMeshAgent::remainingDistance() const {
  if (!onMesh()) return 0;
  switch (leg_) {
    case Leg::Moving:
      return liveRemaining();
    case Leg::Arrived:
      return remainingAtArrival_;
    case Leg::None:
      break;
  }
  return 0;
}

Vec3 NavMeshAgent::velocity() const { return onMesh() ? nav::vec(state().vel) : Vec3{}; }

// ---------------------------------------------------------------- the frame

void NavMeshAgent::beforeCrowd() {
  NavigationSystem& sys = system();
  if (slot_ < 0 && !place(transform().position())) return;  // still no mesh here
  if (inCrowd == alone() || lostWay()) {
    // It joined or left the crowd; or carving closed over it further than the crowd looks for a
    // way out, or cut a lone walker's way: put it on the nearest free spot and let it carry on.
    const Leg leg = leg_;
    const Vec3 at = nav::vec(state().npos), goal = requested_;
    unplace();
    if (place(at) && leg != Leg::None) plan(goal);
    if (slot_ < 0) return;
  } else if (leg_ != Leg::None && (partial_ || snapped_) && planRevision_ != sys.revision()) {
    // The mesh changed since this agent found its way cut or its destination covered (by an
    // obstacle, say): look again, once per change.
    planRevision_ = sys.revision();
    plan(requested_);
  }
  const dtCrowdAgentParams params = crowdParams(*this, leg_ == Leg::Moving);
  if (alone())
    own_->params = params;
  else
    sys.crowd()->updateAgentParameters(slot_, &params);
}

bool NavMeshAgent::lostWay() {
  if (!alone()) return state().state == DT_CROWDAGENT_STATE_INVALID;
  NavigationSystem& sys = system();
  // Looked at when carving changed the mesh and whenever new corners bring more of the way in sight.
  if (seenRevision_ == sys.revision() && !cornersMoved_) return false;
  seenRevision_ = sys.revision();
  cornersMoved_ = false;
  constexpr int kLookAhead = 10;  // polygons of the way ahead checked, as far as the crowd checks
  dtNavMeshQuery& query = sys.mesh()->query();
  const dtQueryFilter* filter = sys.crowd()->getFilter(0);
  dtCrowdAgent& ag = *own_;
  return !query.isValidPolyRef(ag.corridor.getFirstPoly(), filter) ||
         (leg_ == Leg::Moving && !ag.corridor.isValid(kLookAhead, &query, filter));
}

// A step as the crowd takes it for its agents, without what a lone walker does not do: avoiding,
// separating from and being pushed by the others. It walks straight at the first corner of its path,
// so the corners are looked up again only near that corner, after a new path and now and then.
void NavMeshAgent::walkAlone(float dt) {
  constexpr float kCornerNear = 0.3f, kCornerRefresh = 0.25f;  // units; seconds
  NavigationSystem& sys = system();
  dtNavMeshQuery& query = sys.mesh()->query();
  const dtQueryFilter* filter = sys.crowd()->getFilter(0);
  dtCrowdAgent& ag = *own_;
  cornerAge_ += dt;
  if (leg_ != Leg::Moving) {
    ag.ncorners = 0;
  } else if (ag.ncorners == 0 || cornerAge_ > kCornerRefresh ||
             glm::length(Vec2{ag.cornerVerts[0] - ag.npos[0], ag.cornerVerts[2] - ag.npos[2]}) < kCornerNear) {
    ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                          &query, filter);
    cornerAge_ = 0;
    cornersMoved_ = true;
  }
  const Vec3 want = ag.ncorners > 0 ? wantedVelocity(ag) : Vec3{0};
  Vec3 vel = nav::vec(ag.vel);
  Vec3 change = want - vel;
  const float most = ag.params.maxAcceleration * dt, size = glm::length(change);
  if (size > most) change *= most / size;
  vel += change;
  if (glm::length(vel) < 1e-4f) vel = Vec3{0};
  std::copy_n(nav::dt(vel), 3, ag.vel);
  if (vel == Vec3{0}) return;
  const Vec3 to = nav::vec(ag.npos) + vel * dt;
  ag.corridor.movePosition(nav::dt(to), &query, filter);
  std::copy_n(ag.corridor.getPos(), 3, ag.npos);
}

void NavMeshAgent::afterCrowd(float dt) {
  if (slot_ < 0) return;
  if (alone() && dt > 0) walkAlone(dt);
  if (leg_ == Leg::Moving && dt > 0) checkArrival();  // corners are only fresh when the crowd stepped
  transform().setPosition(nav::vec(state().npos));
  turn(dt);
}

void NavMeshAgent::checkArrival() {
  const dtCrowdAgent& ag = state();
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return;  // the crowd is planning again
  // The crowd keeps the next few corners; when the path's end is among them they give the distance.
  float left = 0;
  Vec3 at = nav::vec(ag.npos);
  for (int i = 0; i < ag.ncorners; ++i) {
    const Vec3 corner = nav::vec(&ag.cornerVerts[i * 3]);
    left += distance(at, corner);
    at = corner;
  }
  const bool endInSight = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
  const float stop = std::max(nonNegative(stoppingDistance), kArriveDistance);
  if (left > stop) return;
  if (!endInSight && (left = liveRemaining()) > stop) return;
  partial_ = partial_ || endShortOfDestination();
  remainingAtArrival_ = left;
  leg_ = Leg::Arrived;
  if (!alone()) system().crowd()->resetMoveTarget(slot_);
}

void NavMeshAgent::turn(float dt) {
  const float maxStep = nonNegative(angularSpeed) * dt;
  const Vec3 v = velocity();
  if (maxStep <= 0 || v.x * v.x + v.z * v.z < kTurnMinSpeed * kTurnMinSpeed) return;
  const Vec3 f = transform().forward();
  const float facing = std::atan2(f.x, f.z) * kRad2Deg, heading = std::atan2(v.x, v.z) * kRad2Deg;
  const float step = std::clamp(deltaAngle(facing, heading), -maxStep, maxStep);
  if (step != 0) transform().setRotation(fromEuler({0, step, 0}) * transform().rotation());
}

}  // namespace hp

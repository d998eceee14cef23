/*
 * Keeps the waypoint list, the current aim and the time the agent began to stand. Every new target
 * passes through SetTarget, so aimPoint is what IsAim compares with even when the agent is off.
 */
#include "game/npc/NpcRoute.h"

#include "engine/core/game_object.h"
#include "game/gameplay/point_choice.h"

void NpcRoute::Collect(const hp::GameObject* parent) {
  if (parent)
    for (hp::Transform* c : parent->transform().children()) movingPoints.push_back(c->position());
  movingPointsCount = std::int32_t(movingPoints.size());
}

void NpcRoute::SetTarget(hp::NavMeshAgent& agent, hp::Vec3 _position) {
  aimPoint = _position;
  if (agent.isActiveAndEnabled()) agent.setDestination(_position);
}

void NpcRoute::SetRandomTarger(hp::NavMeshAgent& agent, hp::Random& random) {
  if (auto i = hp::pickOtherPoint(movingPoints, aimPoint, random)) SetTarget(agent, movingPoints[*i]);
}

bool NpcRoute::Stranded(const hp::NavMeshAgent& agent, double now) {
  if (!agent.isActiveAndEnabled() || agent.hasPath()) {
    Settle();
    return false;
  }
  // A negative value means no count is running. Standing from 12.0 gives false at 12.9 and true at
  // 13.0.
  if (standingSince_ < 0) standingSince_ = now;
  if (now - standingSince_ < kStrandedSeconds) return false;
  Settle();
  return true;
}

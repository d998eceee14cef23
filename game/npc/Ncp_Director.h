#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/npc/INpcEvent.h"
#include "game/npc/NpcRoute.h"

// The wanderer: roams between random waypoints for the whole game, opening and closing doors through
// its marker sensor.
class Ncp_Director : public hp::Component, public INpcEvent {
 public:
  hp::Ref<hp::NavMeshAgent> navMeshAgent;
  hp::Ref<hp::GameObject> movingPointsParent;  // its children are the waypoints
  float navSpeed = 3;
  NpcRoute route;  // movingPoints, movingPointsCount, aimPoint

  void start() override;
  void update() override;
  void MY_MarkerEnter(hp::Vec3 _pos) override;

 private:
  void SetRandomTarger();
};

#include "game/npc/Ncp_Director.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"

void Ncp_Director::start() {
  route.Collect(movingPointsParent.get());
  navMeshAgent->speed = navSpeed;
  SetRandomTarger();
}

// A waypoint it cannot get to is given up for another.
void Ncp_Director::update() {
  if (route.Stranded(*navMeshAgent, time().time)) SetRandomTarger();
}

void Ncp_Director::MY_MarkerEnter(hp::Vec3 _pos) {
  if (route.IsAim(_pos)) SetRandomTarger();
}

void Ncp_Director::SetRandomTarger() { route.SetRandomTarger(*navMeshAgent, engine().random()); }

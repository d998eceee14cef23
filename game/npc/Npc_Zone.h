#pragma once
#include "engine/core/component.h"
#include "game/npc/INpcZone.h"
#include "game/npc/NpcHandle.h"

// An NPC's zone sensor, on a trigger volume that is a direct child of its NPC: who comes into, stays
// in and leaves the zone.
class Npc_Zone : public hp::Component {
 public:
  NpcHandle<INpcZone> npcZone;  // found on the parent object when the sensor first wakes, so no contact comes before it

  void awake() override;
  void onTriggerEnter(hp::Collider& other) override;
  void onTriggerStay(hp::Collider& other) override;
  void onTriggerExit(hp::Collider& other) override;
};

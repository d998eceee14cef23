#pragma once
#include "engine/core/component.h"
#include "game/npc/INpcEvent.h"
#include "game/npc/NpcHandle.h"

// An NPC's marker sensor, on a trigger volume that is a direct child of its NPC: opens and closes the
// doors the NPC walks through and tells it every other volume it touches.
class Npc_Callback : public hp::Component {
 public:
  NpcHandle<INpcEvent> npcEvent;  // found on the parent object when the sensor first wakes, so no contact comes before it

  void awake() override;
  void onTriggerEnter(hp::Collider& other) override;
  // A marker it already stands in is reported again every physics step, so an NPC whose new aim is
  // the marker under its feet, or whose route has one point, still hears that it is there.
  void onTriggerStay(hp::Collider& other) override;
  void onTriggerExit(hp::Collider& other) override;

 private:
  void Report(hp::Collider& other);
};

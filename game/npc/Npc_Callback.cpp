/*
 * Sorts trigger contacts into doors, which are opened on entry and closed on exit, and markers,
 * whose position goes to the NPC on entry and on each stay.
 */
#include "game/npc/Npc_Callback.h"

#include "engine/physics/collider.h"
#include "game/gameplay/Door.h"

namespace {
// Null also for a volume tagged Door without a Door component, which is then reported like a
// marker.
Door* doorOf(hp::Collider& other) {
  hp::GameObject& g = other.gameObject();
  return g.compareTag("Door") ? g.getComponent<Door>() : nullptr;
}
}  // namespace

void Npc_Callback::awake() { npcEvent = NpcHandle<INpcEvent>::on(gameObject().parent()); }

void Npc_Callback::Report(hp::Collider& other) {
  if (INpcEvent* npc = npcEvent.active()) npc->MY_MarkerEnter(other.gameObject().transform().position());
}

void Npc_Callback::onTriggerEnter(hp::Collider& other) {
  if (Door* door = doorOf(other))
    door->MY_OpenDoor(true);
  else
    Report(other);
}

void Npc_Callback::onTriggerStay(hp::Collider& other) {
  if (!doorOf(other)) Report(other);
}

void Npc_Callback::onTriggerExit(hp::Collider& other) {
  if (Door* door = doorOf(other)) door->MY_OpenDoor(false);
}

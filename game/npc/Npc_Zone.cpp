/*
 * Passes zone contacts on to the NPC found on the parent object at waking, and drops them while
 * that NPC is gone or switched off.
 */
#include "game/npc/Npc_Zone.h"

#include "engine/core/game_object.h"

void Npc_Zone::awake() { npcZone = NpcHandle<INpcZone>::on(gameObject().parent()); }

void Npc_Zone::onTriggerEnter(hp::Collider& other) {
  if (INpcZone* npc = npcZone.active()) npc->MY_ZoneEnter(other);
}

void Npc_Zone::onTriggerStay(hp::Collider& other) {
  if (INpcZone* npc = npcZone.active()) npc->MY_ZoneStay(other);
}

void Npc_Zone::onTriggerExit(hp::Collider& other) {
  if (INpcZone* npc = npcZone.active()) npc->MY_ZoneExit(other);
}

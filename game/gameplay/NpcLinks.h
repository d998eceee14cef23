#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

// What the chase calls on the two NPCs that the director references. Npc_DuruVoza and
// Npc_DOdivStudent derive from these; until they exist the director's handles stay empty and the
// callers skip the call.

// The jump-rope schoolmate: the student's sensor asks it for a game when it touches its body.
class IDuruVoza : public hp::Component {
 public:
  virtual void MY_GetPlay() = 0;
};

// The soda schoolmate, placed in a room by the room's entrance and sent away by it.
class IDOdiv : public hp::Component {
 public:
  virtual void MY_Enable(hp::Vec3 _pos) = 0;
  virtual void MY_Disable() = 0;
};

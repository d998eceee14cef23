#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

// A room's entrance: the student's first pass places the soda schoolmate at the room's soda spot,
// the second sends it away and retires the entrance.
class RoomEnter : public hp::Component {
 public:
  void awake() override;

  void MY_Enter();
  // True until the student has passed the entrance once.
  bool IsEnter() const { return !isExit; }

 private:
  hp::Ref<hp::GameObject> dodivPos;  // the entrance's first child
  bool isExit = false;
};

#pragma once
// Implemented by a component that takes pointer input. The UI delivers a press to the handlers of
// the nearest object, from the raycast target under the pointer up through its parents, that has
// any; drags and the release of that press then go to the same object wherever the pointer is.
// Positions are screen pixels (origin top-left, y down); delta is the movement since the previous
// event of the press.
#include "engine/core/math.h"

namespace hp::ui {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(Vec2 pos, Vec2 delta) {}
  virtual void onPointerDrag(Vec2 pos, Vec2 delta) {}
  virtual void onPointerUp(Vec2 pos, Vec2 delta) {}
  // After the release, when it landed on the object that took the press.
  virtual void onPointerClick() {}
};

}  // namespace hp::ui

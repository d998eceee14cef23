#pragma once
#include "engine/core/component.h"

// A steering control the director polls every frame. A component, so the director can hold it by a
// handle that reads empty once the control is gone.
class IGetInput : public hp::Component {
 public:
  // True while the player is steering.
  virtual bool MY_IsDrag() = 0;
  // The signed turn for this frame, positive to the right; the director multiplies it by the frame
  // time and the teacher by its turn rate.
  virtual float MY_GetDirection() = 0;
};

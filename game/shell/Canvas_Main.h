#pragma once
#include "engine/core/component.h"

// Common base of the game's screens; nothing derives from it yet.
class Canvas_Main : public hp::Component {
 public:
  virtual void RunClick(bool _isOn) {}
};

#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

// Common base of player controllers; nothing derives from it yet.
class PlayerController_Main : public hp::Component {
 public:
  virtual void AddMove() {}
  virtual void AddRotation(hp::Vec2 _axis) {}
  virtual void AddRotation(float _angle) {}
  virtual void ActionClick() {}
  virtual void EnableRun(bool _isOn) {}
};

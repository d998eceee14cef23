#pragma once
#include "engine/core/math.h"

// An NPC that walks between marker volumes: its marker sensor tells it which one it touches.
class INpcEvent {
 public:
  virtual ~INpcEvent() = default;
  virtual void MY_MarkerEnter(hp::Vec3 _pos) = 0;
};

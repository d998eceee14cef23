#pragma once

namespace hp {
class Collider;
}

// An NPC with a zone: its zone sensor tells it who comes in, stays and goes. `other` is the volume
// concerned; its object's tag and position are what the NPCs go by.
class INpcZone {
 public:
  virtual ~INpcZone() = default;
  virtual void MY_ZoneEnter(hp::Collider& other) = 0;
  virtual void MY_ZoneExit(hp::Collider& other) = 0;
  virtual void MY_ZoneStay(hp::Collider& other) = 0;
};

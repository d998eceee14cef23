#pragma once
// What a contact between two solid colliders tells the components on each side.
#include <vector>

#include "engine/core/math.h"

namespace hp {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vec3 point{0};         // world position, midway between the two surfaces
  Vec3 normal{0};        // unit, pointing from the other collider towards this one
  float separation = 0;  // negative while the two overlap
};

// Seen from one side of the contact: everything here describes the other side. Valid for the call.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // null when the other collider is static
  GameObject* gameObject = nullptr;
  Vec3 relativeVelocity{0};            // this side's velocity minus the other's, as the step began
  std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace hp

#pragma once
// A body that moves its object: dynamic (pushed by gravity, velocity and contacts, and written back to
// the transform after every physics step) or kinematic (follows its transform and pushes dynamic bodies
// aside). Its shape is the solid colliders on its object and on children without a body of their own.
// Code may move a dynamic body's transform directly (teleport, re-parenting to a carrier): the next
// step takes the new pose and keeps the velocity. A dynamic body turns about its object's origin.
// A body whose one collider is centred on its object meets a wall at the surface; one made of offset
// or several colliders may sink into it for a step before it is pushed out (Bullet tests compound
// parts without the contact margin). Parts keep the place they had when the body was built.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace hp {

class PhysicsWorld;
struct BodySlot;

// Axes a body may not move along or turn about (world axes); combine with |.
namespace Freeze {
enum : std::uint32_t {
  PositionX = 1u << 0,
  PositionY = 1u << 1,
  PositionZ = 1u << 2,
  RotationX = 1u << 3,
  RotationY = 1u << 4,
  RotationZ = 1u << 5,
  Position = PositionX | PositionY | PositionZ,
  Rotation = RotationX | RotationY | RotationZ,
  All = Position | Rotation,
};
}  // namespace Freeze

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Kilograms. Default 1 [Limit: > 0].
  float mass() const { return mass_; }
  void setMass(float kg);
  // Each step multiplies the velocity by 1 / (1 + drag * dt). Default 0 [Limit: >= 0].
  float drag() const { return drag_; }
  void setDrag(float drag);
  // The same for turning. Default 0.05 [Limit: >= 0].
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  // A kinematic body ignores forces and velocities set by code; it goes where its transform is.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);
  // Default true.
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);

  // World units per second. Setting it on a kinematic body does nothing; frozen axes read as 0.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  // Radians per second about world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);

  // Freeze flags. Default none.
  std::uint32_t constraints() const { return constraints_; }
  void setConstraints(std::uint32_t freezeFlags);
  bool freezeRotation() const { return (constraints_ & Freeze::Rotation) == Freeze::Rotation; }
  void setFreezeRotation(bool on);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  friend class ContactTracker;
  // One error line naming this body and its object.
  void reportError(const std::string& what) const;
  Vec3 linearFactor() const;
  Vec3 angularFactor() const;
  // Pushes the settings to the Bullet body (when there is one).
  void applyMass();
  void applyMotion();
  // The physics step's two halves: take the transform and apply drag; write the pose back.
  void beforeStep(float dt);
  void afterStep();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  std::uint32_t constraints_ = 0;
  Vec3 velocity_{0};  // kept while there is no Bullet body
  Vec3 angularVelocity_{0};
  Vec3 contactVelocity_{0};  // the velocity contacts of the last step report
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<BodySlot> slot_;  // the Bullet side, while enabled
};

}  // namespace hp

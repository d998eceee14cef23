#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/checks.h"
#include "engine/physics/physics_world.h"

namespace hp {

namespace {

bool validRate(float v) { return std::isfinite(v) && v >= 0; }

}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::reportError(const std::string& what) const {
  log::error("Rigidbody on '" + gameObject().path() + "': " + what);
}

void Rigidbody::onEnable() { engine().system<PhysicsWorld>().attach(*this); }

void Rigidbody::onDisable() {
  if (world_) world_->detach(*this);
}

void Rigidbody::setMass(float kg) {
  if (!(std::isfinite(kg) && kg > 0)) return reportError("mass must be positive, got " + text(kg));
  mass_ = kg;
  if (slot_) applyMass();
}

void Rigidbody::setDrag(float drag) {
  if (!validRate(drag)) return reportError("drag must be 0 or more, got " + text(drag));
  drag_ = drag;
}

void Rigidbody::setAngularDrag(float drag) {
  if (!validRate(drag)) return reportError("angular drag must be 0 or more, got " + text(drag));
  angularDrag_ = drag;
}

void Rigidbody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  Vec3 v = velocity();
  kinematic_ = on;
  if (!slot_) return;
  world_->rebuild(*this);   // a new broadphase group
  if (!on) setVelocity(v);  // a kinematic body that turns dynamic carries on at the speed it had
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (slot_) applyMotion();
}

Vec3 Rigidbody::velocity() const { return slot_ ? toVec3(slot_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(Vec3 v) {
  if (!finite(v)) return reportError("velocity must be finite");
  if (kinematic_) return;
  velocity_ = v * linearFactor();
  if (!slot_) return;
  slot_->body->setLinearVelocity(toBt(velocity_));
  slot_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return slot_ ? toVec3(slot_->body->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!finite(w)) return reportError("angular velocity must be finite");
  if (kinematic_) return;
  angularVelocity_ = w * angularFactor();
  if (!slot_) return;
  slot_->body->setAngularVelocity(toBt(angularVelocity_));
  slot_->body->activate(true);
}

void Rigidbody::setConstraints(std::uint32_t freezeFlags) {
  constraints_ = freezeFlags & Freeze::All;
  if (!slot_) return;
  applyMotion();
  setVelocity(velocity());  // drops what the new constraints forbid
  setAngularVelocity(angularVelocity());
}

void Rigidbody::setFreezeRotation(bool on) {
  setConstraints(on ? constraints_ | Freeze::Rotation : constraints_ & ~std::uint32_t(Freeze::Rotation));
}

Vec3 Rigidbody::linearFactor() const {
  return {constraints_ & Freeze::PositionX ? 0.f : 1.f, constraints_ & Freeze::PositionY ? 0.f : 1.f,
          constraints_ & Freeze::PositionZ ? 0.f : 1.f};
}

Vec3 Rigidbody::angularFactor() const {
  return {constraints_ & Freeze::RotationX ? 0.f : 1.f, constraints_ & Freeze::RotationY ? 0.f : 1.f,
          constraints_ & Freeze::RotationZ ? 0.f : 1.f};
}

void Rigidbody::applyMass() {
  btRigidBody& b = *slot_->body;
  if (kinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    const btCollisionShape* shape = b.getCollisionShape();
    btVector3 inertia(0.4f * mass_, 0.4f * mass_, 0.4f * mass_);  // a unit ball, for a body without a shape yet
    if (shape != slot_->compound.get() || slot_->compound->getNumChildShapes() > 0)
      shape->calculateLocalInertia(mass_, inertia);
    b.setMassProps(mass_, inertia);
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  b.updateInertiaTensor();
  b.forceActivationState(DISABLE_DEACTIVATION);  // the school is small: nothing sleeps, nothing wakes late
}

void Rigidbody::applyMotion() {
  btRigidBody& b = *slot_->body;
  b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.setGravity(useGravity_ && !kinematic_ ? toBt(world_->gravity()) : btVector3(0, 0, 0));
  b.setLinearFactor(toBt(linearFactor()));
  b.setAngularFactor(toBt(angularFactor()));
  b.setDamping(0, 0);  // drag is ours (beforeStep)
  // Fast small bodies (a thrown can) would pass through thin walls in one step without a swept test.
  btVector3 lo, hi;
  b.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 extent = hi - lo;
  const btScalar smallest = 0.5f * extent[extent.minAxis()];  // 0 without a shape: no swept test
  b.setCcdMotionThreshold(kinematic_ ? 0 : smallest);
  b.setCcdSweptSphereRadius(smallest * 0.8f);
}

void Rigidbody::beforeStep(float dt) {
  BodySlot& s = *slot_;
  btRigidBody& b = *s.body;
  const Vec3 p = transform().position();
  const Quat q = transform().rotation();
  const bool moved = p != s.position || q != s.rotation;  // by code: the body goes there
  if (moved && usablePose(p, q, s.badPose, [this](const std::string& what) { reportError(what); })) {
    s.position = p;
    s.rotation = q;
    b.setWorldTransform(toBt(p, q));
    // A kinematic body keeps its previous pose here, so Bullet derives its velocity from the move.
    if (!kinematic_) b.setInterpolationWorldTransform(b.getWorldTransform());
  }
  if (kinematic_) return;
  b.setLinearVelocity(b.getLinearVelocity() * (1 / (1 + drag_ * dt)));
  b.setAngularVelocity(b.getAngularVelocity() * (1 / (1 + angularDrag_ * dt)));
  contactVelocity_ = toVec3(b.getLinearVelocity());
}

void Rigidbody::afterStep() {
  btRigidBody& b = *slot_->body;
  if (kinematic_) {
    contactVelocity_ = toVec3(b.getLinearVelocity());  // derived by Bullet from this step's move
    return;
  }
  const btTransform& t = b.getWorldTransform();
  transform().setPosition(toVec3(t.getOrigin()));
  transform().setRotation(toQuat(t.getRotation()));
  slot_->position = transform().position();  // as the transform holds it, so an unmoved body reads unmoved
  slot_->rotation = transform().rotation();
}

}  // namespace hp

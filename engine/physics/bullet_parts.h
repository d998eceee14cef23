#pragma once
// The Bullet side of the physics layer, shared by its source files and seen by nothing else.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/contacts.h"
#include "engine/physics/physics_world.h"

namespace hp {

class Collider;
class Rigidbody;
class Transform;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btTransform toBt(Vec3 position, Quat rotation) {
  return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), toBt(position));
}
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Broadphase groups: which kinds of Bullet objects may touch at all. Two static kinds never do, nor a
// kinematic body and a static solid.
enum PhysicsGroup : int {
  kStaticSolid = 1,
  kStaticTrigger = 2,
  kKinematicBody = 4,
  kDynamicBody = 8,
  kMovingTrigger = 16,  // a trigger that moves with a body
};
int groupMask(int group);

// What one Bullet object stands for; its user pointer.
struct PhysicsLink {
  std::vector<Collider*> parts;  // a collider of its own: one; a body: its solid colliders in child order
  Rigidbody* body = nullptr;     // the body the object belongs to, if any
  // The collider behind a child index Bullet reports (a triangle index for a mesh).
  Collider* part(int childIndex) const {
    return parts.size() > 1 && childIndex >= 0 && childIndex < int(parts.size()) ? parts[childIndex] : parts.front();
  }
};

// The layer the layer rules see for an object of the physics.
int layerOf(const PhysicsLink& l);

inline const PhysicsLink& linkOf(const btCollisionObject* o) {
  return *static_cast<const PhysicsLink*>(o->getUserPointer());
}

struct ColliderSlot {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // null while the collider is part of a body's shape
  PhysicsLink link;
  Vec3 scale{1};     // the world scale the shape was built with
  Vec3 position{0};  // the pose last given to Bullet
  Quat rotation{1, 0, 0, 0};
  std::uint64_t seenVersion = ~std::uint64_t(0);  // the transform's worldVersion() when last read
  bool badPose = false;  // the transform is not finite: reported once, Bullet keeps the last good pose
};

struct BodySlot {
  std::unique_ptr<btCompoundShape> compound;  // the body's shape, unless it is one centred collider's own
  std::unique_ptr<btRigidBody> body;
  PhysicsLink link;
  Vec3 position{0};  // the pose last given to or taken from Bullet
  Quat rotation{1, 0, 0, 0};
  bool badPose = false;
};

// World scale of a transform: the product of the local scales up to the root (signed).
Vec3 worldScale(const Transform& t);
// Where a collider's volume is in the world, with its center applied at the given scale.
void volumePose(const Collider& c, Vec3 scale, Vec3& position, Quat& rotation);
// Whether a pose read from a transform may go to Bullet. One that may not is reported through `report`
// when it turns bad; `bad` remembers it until the pose is good again.
bool usablePose(Vec3 position, Quat rotation, bool& bad, const std::function<void(const std::string&)>& report);

// Keeps out of the broadphase what the groups and the layer rules rule out, and a body's touches with
// its own parts.
struct PairFilter final : btOverlapFilterCallback {
  explicit PairFilter(const PhysicsWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  const PhysicsWorld& world;
};

// Trigger pairs only need to know whether they overlap. They learn it in the near callback, by
// distance for spheres and by GJK otherwise, and never build a contact manifold, whose penetration
// search cost more than the rest of a step. Pairs with a concave side go Bullet's own way and are
// read from their manifolds.
struct TouchDispatcher final : btCollisionDispatcher {
  explicit TouchDispatcher(btCollisionConfiguration* config);
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
  std::vector<ContactTracker::Touch> touches;  // this step's: the trigger pairs', then the manifolds'
};

// Moving objects get bounds a little larger than they are (a tenth of their size, at least kSlack),
// kept until the object leaves them: the broadphase then looks for new neighbours every few steps of a
// walking character, not every step.
class SlackWorld final : public btDiscreteDynamicsWorld {
 public:
  static constexpr btScalar kSlack = 0.5f;
  static constexpr btScalar kSlackShare = 0.1f;
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  // After a move: new bounds for the broadphase when the object has left its old ones.
  void refreshAabb(btCollisionObject& o);
};

// Bullet's own pools hold 4096 contacts and as many pair algorithms, all touched at start (4 MB); a
// game of ours has a few dozen pairs at a time, and one past the pool is allocated on its own.
inline btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsWorld::Bullet {
  explicit Bullet(const PhysicsWorld& w) : filter(w) {}
  btDefaultCollisionConfiguration config{poolSizes()};
  TouchDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SlackWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
};

}  // namespace hp

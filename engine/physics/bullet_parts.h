#pragma once
// The Bullet side of the physics layer, shared by its source files and seen by nothing else.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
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
  btCollisionObject* object = nullptr;
  int group = 0;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // the object's bounds in the world, as the trigger sweep last saw them
  // The collider behind a child index Bullet reports (a triangle index for a mesh).
  Collider* part(int childIndex) const {
    return parts.size() > 1 && childIndex >= 0 && childIndex < int(parts.size()) ? parts[childIndex] : parts.front();
  }
  bool trigger() const { return group & (kStaticTrigger | kMovingTrigger); }
  void updateBounds() { object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi); }
};

// The layer the layer rules see for an object of the physics.
int layerOf(const PhysicsLink& l);

inline const PhysicsLink& linkOf(const btCollisionObject* o) {
  return *static_cast<const PhysicsLink*>(o->getUserPointer());
}

// A collider of its own hears of its transform's moves here and goes on the list of those to read.
struct ColliderSlot final : TransformWatcher {
  ColliderSlot(Collider& c, std::vector<Collider*>& movedList, std::uint64_t order)
      : collider(c), moved(movedList), linkOrder(order) {}
  void transformMoved() override {
    if (!listed) listed = true, moved.push_back(&collider);
  }
  Collider& collider;
  std::vector<Collider*>& moved;
  std::uint64_t linkOrder;  // colliders are read in the order they were linked
  bool listed = false;      // on the moved list
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // null while the collider is part of a body's shape
  PhysicsLink link;
  Vec3 scale{1};     // the world scale the shape was built with
  Vec3 position{0};  // the pose last given to Bullet
  Quat rotation{1, 0, 0, 0};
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

// What decides whether two objects may touch: their groups, the layer rules and a body's own parts.
struct PairRule {
  int group;
  int layer;
  const Rigidbody* body;
};
inline PairRule ruleOf(const PhysicsLink& l) { return {l.group, layerOf(l), l.body}; }
bool mayPair(const PairRule& a, const PairRule& b, const PhysicsWorld& world);

// Triggers stay out of Bullet's world: they only need to know what they overlap, and Bullet's
// broadphase found their pairs anew each time a sensor left its widened bounds. Each step the moving
// objects (bodies and the triggers on them) are swept along X against each other, and each meets the
// static colliders it kept from its last look around, taken again when it leaves the widened bounds
// it looked from or a static collider came, went or moved. The volumes are tested by distance between
// their cores (a point, a segment or a box); GJK is left for two boxes nearly touching and for the
// triangles of meshes.
class TriggerSweep {
 public:
  // Links come with their group set.
  void add(PhysicsLink& l);
  void remove(PhysicsLink& l);
  // A collider's bounds changed: a static one joins the neighbours of the moving objects it now nears.
  void moved(PhysicsLink& l);
  template <class Fn>
  void eachTrigger(const Fn& fn) const {
    for (PhysicsLink* l : statics_.links)
      if (l->trigger()) fn(*l);
    for (const Mover& m : movers_)
      if (m.link->trigger()) fn(*m.link);
  }
  // This step's trigger touches, bodies where the step begins.
  void find(const PhysicsWorld& world, std::vector<ContactTracker::Touch>& out);

 private:
  static bool isMoving(const PhysicsLink& l) { return l.group & (kKinematicBody | kDynamicBody | kMovingTrigger); }
  // The static colliders a moving object may touch while it stays inside `lo`..`hi`.
  struct Near {
    btVector3 lo{0, 0, 0}, hi{-1, -1, -1};
    std::uint64_t version = 0;  // of the static colliders when it looked
    std::vector<PhysicsLink*> links;
  };
  // An object as this step's tests see it.
  struct Side {
    btVector3 lo, hi;
    PairRule rule;
    bool trigger;
    const PhysicsLink* link;
  };
  static Side sideOf(const PhysicsLink& l) { return {l.lo, l.hi, ruleOf(l), l.trigger(), &l}; }
  struct Mover {
    PhysicsLink* link;
    Side now;
    Near near;
  };
  void lookAround(Mover& m) const;
  static bool mayNear(const PhysicsLink& mover, const PhysicsLink& fixed, const Near& near);
  struct {
    std::vector<PhysicsLink*> links;  // in the order they came
    std::uint64_t version = 1;
  } statics_;
  std::vector<Mover> movers_;  // by the bounds' low X as the last step left them
  // This step's bounds of the movers in their order, packed for the sweep.
  struct Extent {
    float lo[3], hi[3];
    std::uint32_t trigger;
  };
  std::vector<Extent> extents_;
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

// Bullet's default pools hold 4,096 manifolds and pair algorithms and are written through when made,
// which was the largest part of a game's heap. A school needs a few dozen of each; past the pools
// Bullet takes them from the heap.
inline btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsWorld::Bullet {
  explicit Bullet(const PhysicsWorld& w) : filter(w) {}
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SlackWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::vector<Collider*> moved;  // colliders of their own whose transform moved since the last step
  TriggerSweep sweep;  // every collider of its own and every body, triggers included
  std::vector<ContactTracker::Touch> touches;  // this step's: the triggers', then the manifolds'
  std::uint64_t links = 0;
};

}  // namespace hp

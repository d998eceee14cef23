/*
 * Keeps Bullet's world in step with the enabled colliders and bodies, and runs the fixed step. A
 * linked collider either becomes a part of its body's shape or, when it is static or a trigger,
 * gets a collision object of its own; a change of shape or body goes through unlink and link.
 * Triggers are held only in the sweep, not in Bullet's world, so their touches cannot come from
 * Bullet's manifolds. Each step reads moved transforms, runs the sweep, steps Bullet, adds the
 * manifold points to the same touch list and gives that to the ContactTracker, which calls the
 * handlers last.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_parts.h"
#include "engine/physics/checks.h"
#include "engine/physics/collider.h"
#include "engine/physics/contacts.h"
#include "engine/physics/rigidbody.h"

namespace hp {

// Which groups a group can meet. mayPair asks both ways, so a change must be made on both sides:
// kStaticSolid lists kDynamicBody, and the default row, which serves dynamic bodies and moving
// triggers, lists kStaticSolid.
int groupMask(int group) {
  switch (group) {
    case kStaticSolid:
      return kDynamicBody | kMovingTrigger;
    case kStaticTrigger:
      return kKinematicBody | kDynamicBody | kMovingTrigger;
    case kKinematicBody:
      return kStaticTrigger | kDynamicBody | kMovingTrigger;
    default:
      return kStaticSolid | kStaticTrigger | kKinematicBody | kDynamicBody | kMovingTrigger;
  }
}

// Multiplies the scales axis by axis and leaves out the rotations between parents: 2 under a
// parent of 3 gives 6 on that axis, however the child is turned.
Vec3 worldScale(const Transform& t) {
  Vec3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
  return s;
}

// The center is scaled before it is rotated: center (1, 0, 0) at scale (2, 1, 1), turned 90
// degrees about Y, puts the volume at (0, 0, -2) from the object's origin.
void volumePose(const Collider& c, Vec3 scale, Vec3& position, Quat& rotation) {
  rotation = c.transform().rotation();
  position = c.transform().position() + rotation * (c.center() * scale);
}

// bad remembers the last result, so an object that stays broken is reported once and not on every
// step.
bool usablePose(Vec3 position, Quat rotation, bool& bad, const std::function<void(const std::string&)>& report) {
  const bool ok = finite(position) && finite(Vec3(rotation.x, rotation.y, rotation.z)) && std::isfinite(rotation.w);
  if (!ok && !bad) report("its position or rotation is not finite; the physics keeps the last good pose");
  bad = !ok;
  return ok;
}

bool mayPair(const PairRule& a, const PairRule& b, const PhysicsWorld& world) {
  if (!(groupMask(a.group) & b.group) || !(groupMask(b.group) & a.group)) return false;
  // Keeps a trigger from touching the body it rides on. Two static colliders both have a null
  // body, which must not count as the same one.
  if (a.body && a.body == b.body) return false;
  return world.layersTouch(a.layer, b.layer);
}

// Once set, this callback replaces Bullet's own group and mask test, which is why mayPair checks
// the groups itself.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return mayPair(ruleOf(linkOf(static_cast<const btCollisionObject*>(p0->m_clientObject))),
                 ruleOf(linkOf(static_cast<const btCollisionObject*>(p1->m_clientObject))), world);
}

int layerOf(const PhysicsLink& l) {
  // Parts are sorted by id, so the oldest solid collider decides the layer of the whole body.
  if (!l.parts.empty()) return l.parts.front()->layer();
  return l.body ? l.body->gameObject().layer() : 0;  // a body of triggers alone: its own object's
}

void PhysicsWorld::setLayersTouch(int a, int b, bool touch) {
  if (!layerBit(a) || !layerBit(b))
    return log::error("PhysicsWorld: layers must be from 0 to 31, not " + std::to_string(a) + " and " +
                      std::to_string(b));
  // Both rows are written to keep the table symmetric: for layers 1 and 3, bit 3 of row 1 and bit
  // 1 of row 3.
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
    layerTouches_[from] = touch ? layerTouches_[from] | layerBit(to) : layerTouches_[from] & ~layerBit(to);
}

bool PhysicsWorld::layersTouch(int a, int b) const {
  // A layer outside 0..31 touches everything. The range tests come first because they also guard
  // the array index.
  return !layerBit(a) || !layerBit(b) || (layerTouches_[a] & layerBit(b)) != 0;
}

void SlackWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (m_collisionObjects[i]->isActive()) refreshAabb(*m_collisionObjects[i]);
}

void SlackWorld::refreshAabb(btCollisionObject& o) {
  // The bounds Bullet itself would give: the shape where it is (and, for a dynamic body, where it is
  // heading), widened by the contact threshold.
  const btCollisionShape& shape = *o.getCollisionShape();
  btVector3 lo, hi;
  shape.getAabb(o.getWorldTransform(), lo, hi);
  if (o.getInternalType() == btCollisionObject::CO_RIGID_BODY && !o.isStaticOrKinematicObject()) {
    btVector3 lo2, hi2;
    shape.getAabb(o.getInterpolationWorldTransform(), lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
  }
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
  btBroadphaseProxy& p = *o.getBroadphaseHandle();
  const bool inside = lo.x() >= p.m_aabbMin.x() && lo.y() >= p.m_aabbMin.y() && lo.z() >= p.m_aabbMin.z() &&
                      hi.x() <= p.m_aabbMax.x() && hi.y() <= p.m_aabbMax.y() && hi.z() <= p.m_aabbMax.z();
  // The stored box was widened by slack when last set, so small moves stay within it and the
  // broadphase is left alone.
  if (inside) return;
  const btVector3 size = hi - lo;
  const btScalar room = std::max(kSlack, kSlackShare * size[size.maxAxis()]);
  const btVector3 slack(room, room, room);
  m_broadphasePairCache->setAabb(&p, lo - slack, hi + slack, m_dispatcher1);
}

PhysicsWorld::PhysicsWorld(Engine&) : bt_(std::make_unique<Bullet>(*this)), contacts_(std::make_unique<ContactTracker>()) {
  layerTouches_.fill(kAllLayers);
  bt_->world.setGravity(toBt(gravity_));
  // Static objects sleep and are refreshed only when their transform moves (readTransforms).
  bt_->world.setForceUpdateAllAabbs(false);
  bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
  // Push overlapping bodies apart without giving them speed: a body driven into a wall by a set velocity
  // must stop there, not drift back off it.
  bt_->world.getSolverInfo().m_splitImpulse = 1;
  // Bullet splits the impulse only for overlaps deeper than this threshold, by default 0.04; at 0
  // shallow ones are covered too.
  bt_->world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
}

// Every collider and body has left by now: the engine destroys objects before its systems.
PhysicsWorld::~PhysicsWorld() = default;

std::size_t PhysicsWorld::contactCount() const { return contacts_->size(); }

void PhysicsWorld::setGravity(Vec3 g) {
  if (!finite(g))
    return log::error("PhysicsWorld: gravity must be finite, got " + text(g) + "; kept " + text(gravity_));
  gravity_ = g;
  bt_->world.setGravity(toBt(g));
  for (Rigidbody* rb : bodies_) rb->applyMotion();
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::attach(Collider& c) {
  c.world_ = this;
  if (!layerBit(c.layer()))
    c.reportError("layer " + std::to_string(c.layer()) + " is outside 0..31, so no ray cast will hit it");
  link(c);
}

void PhysicsWorld::detach(Collider& c) {
  unlink(c);
  // Cleared before the exits go out, so a handler that disables the collider does not detach it
  // again.
  c.world_ = nullptr;
  contacts_->endAll(c);  // last: the exit handlers may do anything, including enabling it again
}

// The contacts are left alone: a pair that still touches at the next step goes on without an exit
// and a new enter.
void PhysicsWorld::reshape(Collider& c) {
  unlink(c);
  link(c);
}

Rigidbody* PhysicsWorld::bodyFor(const Collider& c) const {
  if (!c.canMove()) return nullptr;
  // The nearest attached body wins, starting with the collider's own object; one without a slot_
  // is not in the world and is passed over.
  for (const GameObject* g = &c.gameObject(); g; g = g->parent())
    if (Rigidbody* rb = g->getComponent<Rigidbody>(); rb && rb->slot_) return rb;
  return nullptr;
}

void PhysicsWorld::link(Collider& c) {
  Vec3 scale = worldScale(c.transform());
  auto shape = c.makeShape(scale);
  // world_ stays set without a slot, so a mesh given later still reaches link through reshape.
  if (!shape) return;
  c.slot_ = std::make_unique<ColliderSlot>(c, bt_->moved, ++bt_->links);
  c.slot_->shape = std::move(shape);
  c.slot_->scale = scale;
  c.slot_->link.parts = {&c};
  c.body_ = bodyFor(c);
  colliders_.push_back(&c);
  if (c.body_ && !c.isTrigger()) {
    // Inserted by id, so the order does not depend on which collider was enabled first: 5 goes
    // between 3 and 7. The first part sets the body's friction and layer.
    auto& parts = c.body_->slot_->link.parts;
    parts.insert(std::upper_bound(parts.begin(), parts.end(), &c,
                                  [](const Collider* x, const Collider* y) { return x->id() < y->id(); }),
                 &c);
    rebuild(*c.body_);
  } else {
    addStandalone(c);
  }
}

void PhysicsWorld::addStandalone(Collider& c) {
  ColliderSlot& s = *c.slot_;
  const bool moving = c.body_ != nullptr;
  s.link.body = c.body_;
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setUserPointer(&s.link);
  s.object->setFriction(c.friction());
  int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  s.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  volumePose(c, s.scale, s.position, s.rotation);
  s.object->setWorldTransform(toBt(s.position, s.rotation));
  s.link.object = s.object.get();
  s.link.group = c.isTrigger() ? (moving ? kMovingTrigger : kStaticTrigger) : kStaticSolid;
  s.link.updateBounds();
  if (!c.isTrigger()) bt_->world.addCollisionObject(s.object.get(), s.link.group, groupMask(s.link.group));
  bt_->sweep.add(s.link);
  c.transform().watch(s);
}

void PhysicsWorld::unlink(Collider& c) {
  if (!c.slot_) return;
  std::erase(colliders_, &c);
  // An object of its own means the collider stands alone; otherwise it is a part of body_. While
  // that body detaches, its slot_ is already null and there is no shape left to rebuild.
  if (c.slot_->object) {
    c.transform().unwatch(*c.slot_);
    // readTransforms follows slot_ for each listed collider, so none may stay in the list once its
    // slot is gone.
    if (c.slot_->listed) std::erase(bt_->moved, &c);
    bt_->sweep.remove(c.slot_->link);
    // Asks the link, not the collider: setTrigger has already flipped the collider's own flag when
    // it detaches.
    if (!c.slot_->link.trigger()) bt_->world.removeCollisionObject(c.slot_->object.get());
  } else if (c.body_->slot_) {  // a part of a body's shape; the body rebuilds before the shape goes
    std::erase(c.body_->slot_->link.parts, &c);
    rebuild(*c.body_);
  }
  c.slot_.reset();
  c.body_ = nullptr;
}

void PhysicsWorld::relinkMoved() {
  // A copy, because reshape removes the collider from colliders_ and appends it again.
  auto all = colliders_;
  for (Collider* c : all)
    if (bodyFor(*c) != c->body_) reshape(*c);
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::attach(Rigidbody& rb) {
  rb.world_ = this;
  rb.slot_ = std::make_unique<BodySlot>();
  BodySlot& s = *rb.slot_;
  s.link.body = &rb;
  s.compound = std::make_unique<btCompoundShape>(false, 0);
  s.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(rb.mass_, nullptr, s.compound.get()));
  s.body->setUserPointer(&s.link);
  s.link.object = s.body.get();
  bodies_.push_back(&rb);
  rebuild(rb);
  bt_->sweep.add(s.link);
  rb.setVelocity(rb.velocity_);
  rb.setAngularVelocity(rb.angularVelocity_);
  // Colliders below this object were static or parts of a parent's body until now; those whose
  // nearest body is this one move over.
  relinkMoved();
}

void PhysicsWorld::detach(Rigidbody& rb) {
  // Read while the Bullet body still exists; attach sets these velocities again when the body
  // comes back.
  rb.velocity_ = rb.velocity();
  rb.angularVelocity_ = rb.angularVelocity();
  bt_->world.removeRigidBody(rb.slot_->body.get());
  bt_->sweep.remove(rb.slot_->link);
  std::erase(bodies_, &rb);
  rb.slot_.reset();  // the parts keep their shapes; relinking gives them to a parent's body or makes them static
  rb.world_ = nullptr;
  relinkMoved();
}

void PhysicsWorld::rebuild(Rigidbody& rb) {
  BodySlot& s = *rb.slot_;
  btRigidBody& body = *s.body;
  if (body.isInWorld()) bt_->world.removeRigidBody(&body);
  s.position = rb.transform().position();
  s.rotation = rb.transform().rotation();
  const btTransform pose = toBt(s.position, s.rotation);
  const btTransform toLocal = pose.inverse();
  auto compound = std::make_unique<btCompoundShape>(false, int(s.link.parts.size()));
  for (Collider* part : s.link.parts) {
    Vec3 p;
    Quat q;
    volumePose(*part, part->slot_->scale, p, q);
    // Child poses are relative to the body: with the body at (5, 0, 0), unrotated, a part at (6,
    // 0, 0) gets (1, 0, 0). The children follow the order of parts.
    compound->addChildShape(toLocal * toBt(p, q), part->slot_->shape.get());
  }
  s.compound = std::move(compound);
  // A lone collider in the body's own place needs no compound. It also meets walls a step sooner:
  // Bullet tests compound children against others by their bare bounds, without the contact margin.
  const Collider* only = s.link.parts.size() == 1 ? s.link.parts.front() : nullptr;
  const bool bare = only && &only->gameObject() == &rb.gameObject() && only->center() == Vec3(0);
  body.setCollisionShape(bare ? only->slot_->shape.get() : s.compound.get());
  body.setWorldTransform(pose);
  // refreshAabb covers this pose as well; left at the old one, it would stretch the bounds back to
  // there.
  body.setInterpolationWorldTransform(pose);
  body.setFriction(s.link.parts.empty() ? 0.5f : s.link.parts.front()->friction());
  rb.applyMass();
  s.link.group = rb.isKinematic() ? kKinematicBody : kDynamicBody;
  bt_->world.addRigidBody(&body, s.link.group, groupMask(s.link.group));
  // After addRigidBody, which gives the body the world's gravity and would override a setting made
  // earlier.
  rb.applyMotion();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::readTransforms(float dt) {
  // Only what moved, in the order the colliders came (Bullet finds new pairs in the order it hears of
  // moves). Parts of a body move with it.
  auto& moved = bt_->moved;
  std::sort(moved.begin(), moved.end(),
            [](const Collider* a, const Collider* b) { return a->slot_->linkOrder < b->slot_->linkOrder; });
  for (Collider* c : moved) {
    ColliderSlot& s = *c->slot_;
    s.listed = false;
    Vec3 p;
    Quat q;
    volumePose(*c, s.scale, p, q);
    if (p == s.position && q == s.rotation) continue;
    // The stored pose is changed only after this test, so a rejected one leaves Bullet and the
    // sweep where they were.
    if (!usablePose(p, q, s.badPose, [c](const std::string& what) { c->reportError(what); })) continue;
    s.position = p;
    s.rotation = q;
    s.object->setWorldTransform(toBt(p, q));
    s.link.updateBounds();
    bt_->sweep.moved(s.link);
    if (!s.link.trigger()) bt_->world.refreshAabb(*s.object);
  }
  moved.clear();
  for (Rigidbody* rb : bodies_) rb->beforeStep(dt);
}

void PhysicsWorld::collectTouches() {
  auto& out = bt_->touches;
  btDispatcher& d = bt_->dispatcher;
  for (int i = 0, n = d.getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const PhysicsLink& l0 = linkOf(m->getBody0());
    const PhysicsLink& l1 = linkOf(m->getBody1());
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // The normal on B points from B towards A, as Touch expects. Surface points at x = 1.0 and
      // 1.2 give a contact at 1.1.
      ContactPoint cp{toVec3((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), toVec3(pt.m_normalWorldOnB),
                      pt.getDistance()};
      out.push_back({l0.part(pt.m_index0), l1.part(pt.m_index1), false, cp});
    }
  }
}

void PhysicsWorld::fixedStep(float dt) {
  readTransforms(dt);
  bt_->touches.clear();
  // Where Bullet's own collision pass would see them.
  bt_->sweep.find(*this, bt_->touches);
  bt_->world.stepSimulation(dt, 0, dt);  // exactly one step of dt: the engine's fixed step is the clock
  for (Rigidbody* rb : bodies_) rb->afterStep();
  collectTouches();
  // Must come last: handlers may disable or destroy colliders, which takes objects out of Bullet
  // and frees slots that the earlier stages still read.
  contacts_->update(bt_->touches);
}

}  // namespace hp

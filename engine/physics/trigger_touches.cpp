#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet_parts.h"

namespace hp {
namespace {

// Whether two convex volumes overlap: their cores (the shapes less their margins) come closer than
// the margins together. Touching surfaces do not count, as for a trigger read from a manifold.
bool overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  if (a.getShapeType() == SPHERE_SHAPE_PROXYTYPE && b.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar reach = a.getMargin() + b.getMargin();  // a sphere's margin is its radius
    return (tb.getOrigin() - ta.getOrigin()).length2() < reach * reach;
  }
  btGjkEpaSolver2::sResults r;
  if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
  return r.distance < a.getMargin() + b.getMargin();
}

struct Part {
  const btConvexShape* shape;
  btTransform pose;
  int index;  // the child index a body's compound reports
};

// The convex parts of an object's shape in the world; false when one of them is not convex.
bool convexParts(const btCollisionObject& o, std::vector<Part>& out) {
  out.clear();
  const btCollisionShape* s = o.getCollisionShape();
  if (s->isConvex()) {
    out.push_back({static_cast<const btConvexShape*>(s), o.getWorldTransform(), -1});
    return true;
  }
  if (!s->isCompound()) return false;
  const auto* c = static_cast<const btCompoundShape*>(s);
  for (int i = 0; i < c->getNumChildShapes(); ++i) {
    const btCollisionShape* child = c->getChildShape(i);
    if (!child->isConvex()) return false;
    out.push_back({static_cast<const btConvexShape*>(child), o.getWorldTransform() * c->getChildTransform(i), i});
  }
  return true;
}

}  // namespace

TouchDispatcher::TouchDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&TouchDispatcher::nearCallback);
}

void TouchDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (o0->hasContactResponse() && o1->hasContactResponse()) return defaultNearCallback(pair, d, info);
  thread_local std::vector<Part> parts0, parts1;
  if (!convexParts(*o0, parts0) || !convexParts(*o1, parts1)) return defaultNearCallback(pair, d, info);
  auto& touches = static_cast<TouchDispatcher&>(d).touches;
  const PhysicsLink& l0 = linkOf(o0);
  const PhysicsLink& l1 = linkOf(o1);
  for (const Part& a : parts0)
    for (const Part& b : parts1)
      if (overlap(*a.shape, a.pose, *b.shape, b.pose)) touches.push_back({l0.part(a.index), l1.part(b.index), true, {}});
}

}  // namespace hp

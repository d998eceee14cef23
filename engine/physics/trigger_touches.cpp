#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet_parts.h"

namespace hp {
namespace {

// How far a point is from a shape's core (the shape less its margin), for the cores that are a point,
// a segment or a box; negative for other shapes. `p` is in the shape's own frame.
btScalar coreDistance2(const btConvexShape& s, const btVector3& p) {
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return p.length2();
    case CAPSULE_SHAPE_PROXYTYPE: {  // a segment along Y
      const btScalar half = static_cast<const btCapsuleShape&>(s).getHalfHeight();
      return btVector3(p.x(), p.y() - btClamped(p.y(), -half, half), p.z()).length2();
    }
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 core = static_cast<const btBoxShape&>(s).getHalfExtentsWithoutMargin();
      const btVector3 q(btClamped(p.x(), -core.x(), core.x()), btClamped(p.y(), -core.y(), core.y()),
                        btClamped(p.z(), -core.z(), core.z()));
      return (p - q).length2();
    }
    default:
      return -1;
  }
}

// Whether two convex volumes overlap: their cores come closer than the margins together (a sphere's
// margin is its radius). Touching surfaces do not count, as for a trigger read from a manifold.
bool overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  const btScalar reach = a.getMargin() + b.getMargin();
  if (b.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    if (btScalar d2 = coreDistance2(a, ta.invXform(tb.getOrigin())); d2 >= 0) return d2 < reach * reach;
  } else if (a.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    if (btScalar d2 = coreDistance2(b, tb.invXform(ta.getOrigin())); d2 >= 0) return d2 < reach * reach;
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

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "engine/physics/bullet_parts.h"

namespace hp {
namespace {

btVector3 clampToBox(const btVector3& p, const btVector3& half) {
  return {btClamped(p.x(), -half.x(), half.x()), btClamped(p.y(), -half.y(), half.y()),
          btClamped(p.z(), -half.z(), half.z())};
}

// How far a segment is from a box centred on the origin, squared. Between the points where the
// segment crosses the box's face planes each axis stays below, inside or above the box, so the
// squared distance is a parabola there: its lowest point on each piece, the least of them.
btScalar segmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& half) {
  const btVector3 d = b - a;
  btScalar cuts[8] = {0, 1};  // in order
  int n = 2;
  for (int k = 0; k < 3; ++k)
    for (btScalar plane : {-half[k], half[k]})
      if (d[k] != 0)
        if (const btScalar t = (plane - a[k]) / d[k]; t > 0 && t < 1) {
          int i = n++;
          for (; cuts[i - 1] > t; --i) cuts[i] = cuts[i - 1];
          cuts[i] = t;
        }
  btScalar best = BT_LARGE_FLOAT;
  for (int i = 0; i + 1 < n; ++i) {
    const btVector3 mid = a + d * (0.5f * (cuts[i] + cuts[i + 1]));
    btScalar slope = 0, offset = 0;  // the parabola: sum over the axes outside of (a + t d - face)^2
    for (int k = 0; k < 3; ++k) {
      if (mid[k] >= -half[k] && mid[k] <= half[k]) continue;
      slope += d[k] * d[k];
      offset += d[k] * (a[k] - (mid[k] < 0 ? -half[k] : half[k]));
    }
    const btScalar t = slope > 0 ? btClamped(-offset / slope, cuts[i], cuts[i + 1]) : cuts[i];
    const btVector3 p = a + d * t;
    best = std::min(best, (p - clampToBox(p, half)).length2());
  }
  return best;
}

// How far apart two segments come, squared.
btScalar segmentsDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  constexpr btScalar kPoint = 1e-12f;
  btScalar s = 0, t = 0;
  if (a <= kPoint) {
    t = e <= kPoint ? 0 : btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kPoint) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > 0 ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) t = 0, s = btClamped(-c / a, btScalar(0), btScalar(1));
      if (t > 1) t = 1, s = btClamped((b - c) / a, btScalar(0), btScalar(1));
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

// The widest gap between two boxes along the axes that can part them (the faces' normals and the
// crosses of their edges); negative when they overlap. The boxes are at least that far apart.
btScalar boxGap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb) {
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3& rb = tb.getBasis();
  btVector3 axes[15];
  int n = 0;
  for (int i = 0; i < 3; ++i) axes[n++] = ra.getColumn(i), axes[n++] = rb.getColumn(i);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (btVector3 c = ra.getColumn(i).cross(rb.getColumn(j)); c.length2() > 1e-6f) axes[n++] = c.normalized();
  const btVector3 between = tb.getOrigin() - ta.getOrigin();
  btScalar gap = -BT_LARGE_FLOAT;
  for (int k = 0; k < n; ++k) {
    const btVector3& l = axes[k];
    btScalar reach = 0;
    for (int i = 0; i < 3; ++i) reach += ha[i] * btFabs(ra.getColumn(i).dot(l)) + hb[i] * btFabs(rb.getColumn(i).dot(l));
    gap = std::max(gap, btFabs(between.dot(l)) - reach);
  }
  return gap;
}

// A convex shape less its margin: a point (sphere), a segment along Y (capsule) or a box; `kOther` for
// shapes GJK alone can answer for.
struct Core {
  enum Kind { kPoint, kSegment, kBox, kOther } kind = kOther;
  btVector3 a{0, 0, 0}, b{0, 0, 0};  // a point or a segment's ends in the world; a box's half size
};

Core coreOf(const btConvexShape& s, const btTransform& t) {
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return {Core::kPoint, t.getOrigin(), t.getOrigin()};
    case CAPSULE_SHAPE_PROXYTYPE: {
      const btVector3 up = t.getBasis().getColumn(1) * static_cast<const btCapsuleShape&>(s).getHalfHeight();
      return {Core::kSegment, t.getOrigin() - up, t.getOrigin() + up};
    }
    case BOX_SHAPE_PROXYTYPE:
      return {Core::kBox, static_cast<const btBoxShape&>(s).getHalfExtentsWithoutMargin(), {}};
    default:
      return {};
  }
}

bool gjkOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
  btGjkEpaSolver2::sResults r;
  if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r))
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
  return r.distance < a.getMargin() + b.getMargin();
}

// Whether two convex volumes overlap: their cores come closer than the margins together (a sphere's
// and a capsule's margin is its radius). Touching surfaces do not count, as for GJK's answer.
bool overlap(const btConvexShape& sa, const btTransform& ta, const btConvexShape& sb, const btTransform& tb) {
  const btScalar reach = sa.getMargin() + sb.getMargin();
  Core a = coreOf(sa, ta), b = coreOf(sb, tb);
  const btTransform* boxPose = &tb;
  if (a.kind > b.kind) std::swap(a, b), boxPose = &ta;  // a is the simpler core
  if (b.kind == Core::kOther) return gjkOverlap(sa, ta, sb, tb);
  if (b.kind != Core::kBox) return segmentsDistance2(a.a, a.b, b.a, b.b) < reach * reach;
  if (a.kind == Core::kPoint) {
    const btVector3 p = boxPose->invXform(a.a);
    return (p - clampToBox(p, b.a)).length2() < reach * reach;
  }
  if (a.kind == Core::kSegment)
    return segmentBoxDistance2(boxPose->invXform(a.a), boxPose->invXform(a.b), b.a) < reach * reach;
  // Two boxes: apart along an axis by the margins, or overlapping at their cores, settle it; GJK
  // decides where their rounded edges nearly meet.
  const btScalar gap = boxGap(a.a, ta, b.a, tb);
  return gap < reach && (gap < 0 || gjkOverlap(sa, ta, sb, tb));
}

struct Part {
  const btConvexShape* shape;
  btTransform pose;
  int index;  // the child index a body's compound reports
};

// The convex parts of an object's shape in the world; false when the shape is concave (a mesh).
bool convexParts(const btCollisionObject& o, std::vector<Part>& out) {
  out.clear();
  const btCollisionShape* s = o.getCollisionShape();
  if (s->isConvex()) {
    out.push_back({static_cast<const btConvexShape*>(s), o.getWorldTransform(), -1});
    return true;
  }
  if (!s->isCompound()) return false;
  const auto* c = static_cast<const btCompoundShape*>(s);
  for (int i = 0; i < c->getNumChildShapes(); ++i)
    out.push_back({static_cast<const btConvexShape*>(c->getChildShape(i)), o.getWorldTransform() * c->getChildTransform(i),
                   i});
  return true;
}

// Whether a convex part crosses one of a mesh's triangles.
bool crossesMesh(const Part& part, const btCollisionObject& mesh) {
  struct Crossing final : btTriangleCallback {
    Crossing(const Part& p, const btTransform& t, btScalar m) : part(p), pose(t), margin(m) {}
    void processTriangle(btVector3* v, int, int) override {
      if (hit) return;
      btTriangleShape triangle(v[0], v[1], v[2]);
      triangle.setMargin(margin);
      hit = gjkOverlap(*part.shape, part.pose, triangle, pose);
    }
    const Part& part;
    const btTransform& pose;
    btScalar margin;
    bool hit = false;
  };
  const auto& shape = static_cast<const btConcaveShape&>(*mesh.getCollisionShape());
  Crossing crossing(part, mesh.getWorldTransform(), shape.getMargin());
  btVector3 lo, hi;
  part.shape->getAabb(mesh.getWorldTransform().inverseTimes(part.pose), lo, hi);
  shape.processAllTriangles(&crossing, lo, hi);
  return crossing.hit;
}

void meshTouches(const std::vector<Part>& parts, const PhysicsLink& link, const PhysicsLink& mesh,
                 std::vector<ContactTracker::Touch>& out) {
  for (const Part& p : parts)
    if (crossesMesh(p, *mesh.object)) out.push_back({link.part(p.index), mesh.parts.front(), true, {}});
}

void addTouches(const PhysicsLink& l0, const PhysicsLink& l1, std::vector<ContactTracker::Touch>& out) {
  const btCollisionShape* s0 = l0.object->getCollisionShape();
  const btCollisionShape* s1 = l1.object->getCollisionShape();
  if (s0->isConvex() && s1->isConvex()) {  // most pairs: one collider on each side
    if (overlap(*static_cast<const btConvexShape*>(s0), l0.object->getWorldTransform(),
                *static_cast<const btConvexShape*>(s1), l1.object->getWorldTransform()))
      out.push_back({l0.parts.front(), l1.parts.front(), true, {}});
    return;
  }
  thread_local std::vector<Part> parts0, parts1;
  const bool convex0 = convexParts(*l0.object, parts0), convex1 = convexParts(*l1.object, parts1);
  if (convex0 && convex1) {
    for (const Part& a : parts0)
      for (const Part& b : parts1)
        if (overlap(*a.shape, a.pose, *b.shape, b.pose)) out.push_back({l0.part(a.index), l1.part(b.index), true, {}});
  } else if (convex0) {  // two meshes are both static: they never pair
    meshTouches(parts0, l0, l1, out);
  } else if (convex1) {
    meshTouches(parts1, l1, l0, out);
  }
}

bool boundsMeet(const btVector3& lo0, const btVector3& hi0, const btVector3& lo1, const btVector3& hi1) {
  return lo0.x() <= hi1.x() && lo1.x() <= hi0.x() && lo0.y() <= hi1.y() && lo1.y() <= hi0.y() &&
         lo0.z() <= hi1.z() && lo1.z() <= hi0.z();
}

}  // namespace

void TriggerSweep::add(PhysicsLink& l) {
  if (isMoving(l)) return movers_.push_back({&l, sideOf(l), {}});
  statics_.links.push_back(&l);
  ++statics_.version;
}

void TriggerSweep::remove(PhysicsLink& l) {
  if (std::erase(statics_.links, &l)) ++statics_.version;
  std::erase_if(movers_, [&](const Mover& m) { return m.link == &l; });
}

bool TriggerSweep::mayNear(const PhysicsLink& mover, const PhysicsLink& fixed, const Near& near) {
  return (mover.trigger() || fixed.trigger()) && (groupMask(mover.group) & fixed.group) &&
         boundsMeet(fixed.lo, fixed.hi, near.lo, near.hi);
}

void TriggerSweep::moved(PhysicsLink& l) {
  if (isMoving(l)) return;
  for (Mover& m : movers_)
    if (mayNear(*m.link, l, m.near) && std::find(m.near.links.begin(), m.near.links.end(), &l) == m.near.links.end())
      m.near.links.push_back(&l);
}

void TriggerSweep::lookAround(Mover& m) const {
  const PhysicsLink& l = *m.link;
  const btVector3 size = l.hi - l.lo;
  const btScalar room = std::max(SlackWorld::kSlack, SlackWorld::kSlackShare * size[size.maxAxis()]);
  const btVector3 slack(room, room, room);
  m.near.lo = l.lo - slack;
  m.near.hi = l.hi + slack;
  m.near.version = statics_.version;
  m.near.links.clear();
  for (PhysicsLink* s : statics_.links)
    if (mayNear(l, *s, m.near)) m.near.links.push_back(s);
}

void TriggerSweep::find(const PhysicsWorld& world, std::vector<ContactTracker::Touch>& out) {
  for (Mover& m : movers_) {
    if (!m.link->trigger()) m.link->updateBounds();  // a trigger's bounds follow its transform's moves
    m.now = sideOf(*m.link);
  }
  // By the bounds' low X; the last step's order is nearly right, so an insertion sort is short.
  for (std::size_t i = 1; i < movers_.size(); ++i) {
    std::size_t j = i;
    while (j > 0 && movers_[j - 1].now.lo.x() > movers_[i].now.lo.x()) --j;
    std::rotate(movers_.begin() + j, movers_.begin() + i, movers_.begin() + i + 1);
  }
  const auto tryPair = [&](const Side& a, const Side& b) {
    if ((a.trigger || b.trigger) && boundsMeet(a.lo, a.hi, b.lo, b.hi) && mayPair(a.rule, b.rule, world))
      addTouches(*a.link, *b.link, out);
  };
  extents_.clear();
  for (const Mover& m : movers_) {
    const Side& s = m.now;
    extents_.push_back({{s.lo.x(), s.lo.y(), s.lo.z()}, {s.hi.x(), s.hi.y(), s.hi.z()}, s.trigger});
  }
  const std::size_t n = extents_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Extent& a = extents_[i];
    for (std::size_t j = i + 1; j < n && extents_[j].lo[0] <= a.hi[0]; ++j) {
      const Extent& b = extents_[j];
      // Without branches: most of these are apart in Y or Z, in no order a branch could guess.
      if ((a.trigger | b.trigger) & (a.lo[1] <= b.hi[1]) & (b.lo[1] <= a.hi[1]) & (a.lo[2] <= b.hi[2]) &
          (b.lo[2] <= a.hi[2]))
        tryPair(movers_[i].now, movers_[j].now);
    }
  }
  for (Mover& m : movers_) {
    const Side& a = m.now;
    const bool inside = a.lo.x() >= m.near.lo.x() && a.lo.y() >= m.near.lo.y() && a.lo.z() >= m.near.lo.z() &&
                        a.hi.x() <= m.near.hi.x() && a.hi.y() <= m.near.hi.y() && a.hi.z() <= m.near.hi.z();
    if (!inside || m.near.version != statics_.version) lookAround(m);
    for (const PhysicsLink* s : m.near.links)
      if (boundsMeet(a.lo, a.hi, s->lo, s->hi)) tryPair(a, sideOf(*s));
  }
}

}  // namespace hp

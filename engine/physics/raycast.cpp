// Ray casts against the colliders of the physics world.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_parts.h"
#include "engine/physics/checks.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace hp {

namespace {

struct RayHit {
  Collider* collider;
  btScalar fraction;
  btVector3 normal;
};

// Collects what the ray may hit, by layer. In nearest-only mode each accepted hit shortens the ray, so
// Bullet reports only closer ones after it.
class RayCollector final : public btCollisionWorld::RayResultCallback {
 public:
  RayCollector(std::uint32_t mask, bool all) : mask_(mask), all_(all) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  // Every object of Bullet's world may be hit, whatever its broadphase group.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = linkOf(r.m_collisionObject).part(child);
    if (!(layerBit(c->layer()) & mask_)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A volume that holds the origin may come back at fraction 0 without a usable normal: not a hit.
    if (r.m_hitFraction <= 0 || !(n.length2() > 0)) return m_closestHitFraction;
    hits.push_back({c, r.m_hitFraction, n.normalized()});
    m_collisionObject = r.m_collisionObject;
    if (!all_) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }

  std::vector<RayHit> hits;

 private:
  std::uint32_t mask_;
  bool all_;
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::castRay(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                              bool hitTriggers, bool all) const {
  const float len = glm::length(direction);
  if (!finite(origin) || !std::isfinite(len) || len < 1e-6f || !(maxDistance > 0)) return {};
  const float reach = std::min(maxDistance, kLongestRay);
  const Vec3 end = origin + direction / len * reach;
  RayCollector collector(layerMask, all);
  bt_->world.rayTest(toBt(origin), toBt(end), collector);
  if (hitTriggers) {  // triggers are not in Bullet's world; there are few of them
    const btTransform from(btQuaternion::getIdentity(), toBt(origin)), to(btQuaternion::getIdentity(), toBt(end));
    bt_->sweep.eachTrigger([&](PhysicsLink& l) {
      btCollisionWorld::rayTestSingle(from, to, l.object, l.object->getCollisionShape(), l.object->getWorldTransform(),
                                      collector);
    });
  }

  auto& hits = collector.hits;
  std::stable_sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
  std::vector<RaycastHit> out;
  for (const RayHit& h : hits) {
    if (std::any_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.collider; })) continue;
    out.push_back(
        {origin + (end - origin) * float(h.fraction), toVec3(h.normal), float(h.fraction) * reach, h.collider});
    if (!all) break;
  }
  return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                                bool hitTriggers) const {
  auto hits = castRay(origin, direction, maxDistance, layerMask, hitTriggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask, bool hitTriggers) const {
  return castRay(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

}  // namespace hp

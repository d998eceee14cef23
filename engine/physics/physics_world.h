#pragma once
// The physical world of a run (Bullet, Y up, gravity -9.81). Each fixed step it reads the transforms
// that code has moved, steps Bullet by exactly the fixed delta, writes dynamic bodies back to their
// transforms, then delivers contacts: trigger enter / stay / exit for a trigger and any collider where
// at least one side moves with a body (a kinematic or dynamic Rigidbody on its object or a parent; two
// static colliders never report), and collision enter / exit between solid colliders where at least
// one side is dynamic. A pair that stops touching, or loses a collider to disabling, deactivation or
// destruction, gets its exit exactly once (at once, from the disabling), and never on a destroyed
// object. Calls go to every component of each object, enabled or not, in the order of the pair's
// collider ids. When a whole scene goes (scene load, shutdown) its pairs end without calls.
// Ray casts see the world as the last step (or the latest collider change) left it.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace hp {

class Collider;
class ContactTracker;
class Rigidbody;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// The mask bit of a layer; 0 for a layer outside 0..31.
constexpr std::uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};                // unit surface normal at the point, on the side the ray came from
  float distance = 0;            // from the origin
  Collider* collider = nullptr;  // readable until the end of the frame
};

class PhysicsWorld final : public System {
 public:
  // Rays longer than this are cut to it, to keep Bullet's precision.
  static constexpr float kLongestRay = 1000;
  static constexpr float kNoLimit = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  void fixedStep(float dt) override;

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);

  // The nearest collider on the ray within maxDistance whose layer is in layerMask; triggers only when
  // asked. A collider that holds the origin is not hit. No hit for a zero or non-finite direction, a
  // non-finite origin, or a maxDistance that is not positive.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kNoLimit,
                                    std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
  // Every such collider once (its nearest hit), nearest first.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kNoLimit,
                                     std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

  // Whether colliders on these two layers may touch at all (all may, at first). A rule acts on solid
  // pairs that come together after it is set, and on trigger pairs from the next step: set the rules
  // before the scene is built. A body made of
  // several colliders counts as on its first collider's layer. Layers outside 0..31 always touch.
  void setLayersTouch(int a, int b, bool touch);
  bool layersTouch(int a, int b) const;

  std::size_t colliderCount() const { return colliders_.size(); }  // with a Bullet shape
  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t contactCount() const;  // pairs touching now

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Bullet;

  void attach(Collider& c);
  void detach(Collider& c);
  void reshape(Collider& c);
  void attach(Rigidbody& rb);
  void detach(Rigidbody& rb);
  void rebuild(Rigidbody& rb);

  // Into Bullet and out of it, leaving the collider's contacts alone.
  void link(Collider& c);
  void unlink(Collider& c);
  void addStandalone(Collider& c);
  Rigidbody* bodyFor(const Collider& c) const;
  // Moves colliders whose body changed (a body came or went) to their new body.
  void relinkMoved();
  void readTransforms(float dt);
  void collectTouches();
  std::vector<RaycastHit> castRay(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                  bool hitTriggers, bool all) const;

  Vec3 gravity_{0, -9.81f, 0};
  std::unique_ptr<Bullet> bt_;
  std::unique_ptr<ContactTracker> contacts_;
  std::vector<Collider*> colliders_;  // with a Bullet shape, in the order they came
  std::vector<Rigidbody*> bodies_;
  std::array<std::uint32_t, 32> layerTouches_;  // bit b of [a]: layers a and b may touch
};

}  // namespace hp

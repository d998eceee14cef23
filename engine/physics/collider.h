#pragma once
// Collision volumes as components. A collider on its own is static and follows its transform. With an
// enabled Rigidbody on its object or on a parent it moves with that body: solid colliders become part
// of the body's shape, triggers follow their own transform. Sizes are in the object's local units; the
// world scale is applied when the shape is built (on enable, or when a size or the center changes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btCollisionShape;

namespace hp {

class PhysicsWorld;
class Rigidbody;
struct ColliderSlot;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // A trigger lets everything pass and reports enter / stay / exit to the components of both objects.
  // Changing it ends the collider's current contacts (their exits are delivered at once).
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on);
  // Offset of the volume from the object's origin, in local units. Default (0, 0, 0).
  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);
  // Bullet multiplies the values of the two sides; a body uses its first solid collider's.
  // Default 0.5 [Limit: >= 0].
  float friction() const { return friction_; }
  void setFriction(float friction);
  // The object's layer, as ray cast masks see it [Limit: 0..31; other layers are never hit].
  int layer() const;
  // The body this collider moves with; null for a static collider or while disabled.
  Rigidbody* attachedRigidbody() const { return body_; }
  // Unique in the run and increasing in creation order; contacts are delivered in the order of these.
  std::uint64_t id() const { return id_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  // Rebuilds the Bullet side after a shape parameter changed.
  void shapeChanged();
  // One error line naming this collider and its object.
  void reportError(const std::string& what) const;

 private:
  friend class PhysicsWorld;
  // The Bullet shape at this world scale, centred on the volume; null when there is nothing to build.
  virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;
  // Triangle meshes stay static: Bullet cannot move them as part of a body.
  virtual bool canMove() const { return true; }

  std::uint64_t id_;
  bool trigger_ = false;
  Vec3 center_{0};
  float friction_ = 0.5f;
  PhysicsWorld* world_ = nullptr;  // set while enabled
  Rigidbody* body_ = nullptr;
  std::unique_ptr<ColliderSlot> slot_;  // the Bullet side; null while there is no usable shape
};

class BoxCollider final : public Collider {
 public:
  // Full edge lengths. Default (1, 1, 1) [Limit: each > 0].
  Vec3 size() const { return size_; }
  void setSize(Vec3 size);

 private:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
  Vec3 size_{1};
};

class SphereCollider final : public Collider {
 public:
  // Default 0.5 [Limit: > 0]; scaled by the largest axis of the world scale.
  float radius() const { return radius_; }
  void setRadius(float radius);

 private:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
  float radius_ = 0.5f;
};

// Upright along the local Y axis: a cylinder with a half sphere at each end.
class CapsuleCollider final : public Collider {
 public:
  // Default 0.5 [Limit: > 0]; scaled by the larger of the world scale's X and Z.
  float radius() const { return radius_; }
  void setRadius(float radius);
  // End to end, caps included. Default 2 [Limit: >= 0; below 2 * radius the capsule is a sphere].
  float height() const { return height_; }
  void setHeight(float height);

 private:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

// Static triangle soup for level geometry. Always static, even under a Rigidbody. As a trigger it only
// notices volumes that cross its surface, not ones wholly inside it.
class MeshCollider final : public Collider {
 public:
  // Three indices per triangle into `vertices` (local units). False, with one error line and the
  // previous mesh kept, when the mesh is empty, ragged, out of range or not finite.
  bool setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
  bool canMove() const override { return false; }
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace hp

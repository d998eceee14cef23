#pragma once
// Position, rotation and scale of a scene object, local to its parent; world values are derived.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace hp {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void setParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p, ++version_; }
  void setLocalRotation(Quat q) { localRotation_ = glm::normalize(q), ++version_; }
  void setLocalScale(Vec3 s) { localScale_ = s, ++version_; }
  // Changes whenever this transform's world pose may have changed (its own or an ancestor's local
  // values, or its parent): systems compare it to skip work for objects that did not move.
  std::uint64_t worldVersion() const { return version_ + (parent_ ? parent_->worldVersion() : 0); }

  Vec3 position() const;
  Quat rotation() const;
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return toEuler(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
  Vec3 localEulerAngles() const { return toEuler(localRotation_); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(fromEuler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

  // Turns by Euler degrees about the object's own axes (or the world's when `world`).
  void rotate(Vec3 degrees, bool world = false);
  void translate(Vec3 delta, bool world = true);
  void lookAt(Vec3 target, Vec3 up = {0, 1, 0});

  glm::mat4 localToWorld() const;
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

  // Transform at `path` below this one ("a/b/c"), or null.
  Transform* find(std::string_view path) const;
  int siblingIndex() const;

 private:
  friend class GameObject;
  friend class Engine;
  void detachFromParent();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;  // grows with every change, so worldVersion() only ever increases
};

}  // namespace hp

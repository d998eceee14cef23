#pragma once
// Position, rotation and scale of a scene object, local to its parent; world values are derived.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace hp {

class GameObject;

// Hears, at the change, that a watched transform's world pose may have changed: its own or an
// ancestor's local values, or its parent. It may note the fact, not change transforms.
class TransformWatcher {
 public:
  virtual void transformMoved() = 0;

 protected:
  ~TransformWatcher() = default;
};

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
  void setLocalPosition(Vec3 p) { localPosition_ = p, changed(); }
  void setLocalRotation(Quat q) { localRotation_ = glm::normalize(q), changed(); }
  void setLocalScale(Vec3 s) { localScale_ = s, changed(); }
  // Changes whenever this transform's world pose may have changed (its own or an ancestor's local
  // values, or its parent): systems compare it to skip work for objects that did not move.
  std::uint64_t worldVersion() const { return version_ + (parent_ ? parent_->worldVersion() : 0); }
  // The watcher hears of every change until unwatched; unwatch before either goes.
  void watch(TransformWatcher& w);
  void unwatch(TransformWatcher& w);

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
  void changed() {
    ++version_;
    if (watchedBelow_) tellWatchers();
  }
  void tellWatchers() const;
  // Adds n to the count of watched transforms below, up the chain from this one.
  void countWatched(int n);

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;  // grows with every change, so worldVersion() only ever increases
  std::vector<TransformWatcher*> watchers_;
  int watchedBelow_ = 0;  // watchers on this transform and all below it: a move tells only where some are
};

}  // namespace hp

/*
 * World poses are worked out by walking up the parent chain on each call; only local values are
 * stored. World setters convert into the parent's space and end in the local setters, which raise
 * version_ and tell watchers. The parent pointer, the parent's children_ list and the
 * watchedBelow_ counts up the chain describe one tree, so detachFromParent() and setParent()
 * change them together.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "engine/core/game_object.h"

namespace hp {

glm::mat4 Transform::localToWorld() const {
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(glm::mat4(1), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Goes through setLocalPosition(), which is what raises the version and reaches the watchers.
void Transform::setPosition(Vec3 world) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world); }

// World rotation is parent * local, so the parent's inverse goes on the left to leave the local
// part.
void Transform::setRotation(Quat world) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world); }

// Step by step up the chain rather than through matrices: the physics and the navigation ask for
// world positions of every moving object every step.
Vec3 Transform::transformPoint(Vec3 local) const {
  const Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->transformPoint(inParent) : inParent;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
  // Undoes translation, rotation and scale in the reverse order of transformPoint(). The conjugate
  // serves as the inverse because setLocalRotation() normalizes; each scale component must be
  // nonzero.
  return (glm::conjugate(localRotation_) * (inParent - localPosition_)) / localScale_;
}

void Transform::rotate(Vec3 degrees, bool world) {
  Quat q = fromEuler(degrees);
  // Multiplying on the left turns about the world's axes, on the right about the object's own.
  if (world)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::translate(Vec3 delta, bool world) { setPosition(position() + (world ? delta : rotation() * delta)); }

void Transform::lookAt(Vec3 target, Vec3 up) { setRotation(lookRotation(target - position(), up)); }

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The whole subtree's count leaves with it: with 3 watchers at or below here, every former
  // ancestor drops by 3. This needs parent_, so it comes before the reset.
  parent_->countWatched(-watchedBelow_);
  parent_ = nullptr;
}

void Transform::watch(TransformWatcher& w) {
  watchers_.push_back(&w);
  countWatched(1);
}

void Transform::unwatch(TransformWatcher& w) {
  if (std::erase(watchers_, &w)) countWatched(-1);
}

void Transform::countWatched(int n) {
  for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += n;
}

void Transform::tellWatchers() const {
  // Runs over watchers_ itself, so a watcher must not watch or unwatch here during the call.
  for (TransformWatcher* w : watchers_) w->transformMoved();
  for (const Transform* c : children_)
    if (c->watchedBelow_) c->tellWatchers();
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose and version depend on the old parent, so they are read before detaching.
  Vec3 pos = position();
  Quat rot = rotation();
  std::uint64_t before = worldVersion();
  detachFromParent();
  parent_ = parent;
  // With version_ 2 under a parent summing to 5, before is 7 and version_ becomes 10, above 7 even
  // if the new parent adds 0.
  version_ += before + 1;  // keeps worldVersion() strictly increasing whatever the new parent's sum
  if (parent_) parent_->children_.push_back(this), parent_->countWatched(watchedBelow_);
  if (watchedBelow_) tellWatchers();
  if (worldPositionStays) {
    // Only position and rotation are restored; localScale_ stays, so the world size can change
    // under a scaled parent.
    setPosition(pos);
    setRotation(rot);
  }
  owner_.onHierarchyChanged();
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    // "a/b" gives head "a" and leaves "b". An empty path returns this transform, and of several
    // living children with one name the first in order is taken.
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_.name() == head && c->owner_.alive()) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

}  // namespace hp

/*
 * Keeps an object's effective active state in step with its own flag and its ancestors, and hands
 * new components to the engine. The hierarchy lives in the transforms, so parent, find and path
 * read through them. setActive and onHierarchyChanged both end in refreshActive, which updates
 * this object, then its components, then its children.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"

namespace hp {

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::parent() const {
  return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
  transform_.setParent(parent ? &parent->transform_ : nullptr, worldPositionStays);
}

GameObject* GameObject::find(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->gameObject() : nullptr;
}

std::string GameObject::path() const {
  return parent() ? parent()->path() + "/" + name_ : name_;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  activeSelf_ = on;
  refreshActive();
}

void GameObject::onHierarchyChanged() { refreshActive(); }

void GameObject::refreshActive() {
  const GameObject* p = parent();
  // Switched on under an inactive parent, `now` stays false and nothing runs; the parent's own
  // refresh reaches this object later.
  bool now = activeSelf_ && !destroyed_ && (!p || p->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (auto& c : components_)
    if (!c->destroyed_) c->refresh();
  // Children in a copy: an enable or disable hook may re-parent.
  auto kids = transform_.children();
  for (Transform* k : kids) k->gameObject().refreshActive();
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  // Registering refreshes the component at once, so its owner must be set by then.
  engine_.registerComponent(ref);
}

}  // namespace hp

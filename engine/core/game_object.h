/*
 * Holds the state of one scene object and the templates that add and look up its components.
 * addComponent builds a component and passes it through attach to the engine; the lookups match by
 * dynamic_cast, so asking for a base class finds derived components. Destruction has two steps:
 * the engine marks the object or component, and a later sweep frees it, so lookups skip marked
 * components.
 */
#pragma once
// A scene object: name, tag, layer, active flag, a transform and components. Owned by the engine;
// everything else holds Ref handles to it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace hp {

class Engine;

class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }
  GameObject* parent() const;
  void setParent(GameObject* parent, bool worldPositionStays = true);
  // Object at `path` below this one ("Panel/Button"), or null.
  GameObject* find(std::string_view path) const;
  // "Root/Child/Leaf".
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  // Set by Engine::dontDestroyOnLoad; a scene load checks it on roots and spares the whole tree
  // below a marked one.
  bool persistent() const { return persistent_; }
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    // hooksOf needs the concrete type, which is known here but not in attach, and must run first:
    // the engine files the component in its frame lists by these bits.
    c->hooks_ = Component::hooksOf<T>();
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; skips inactive objects unless asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search for its whole subtree, since what lies below it is
    // inactive too.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (auto* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    // Starts at this object itself and ignores the active flags.
    for (const GameObject* g = this; g; g = g->parent())
      if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
  }
  // May still hold destroyed components until the engine's next sweep.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void onHierarchyChanged();
  void refreshActive();

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool destroyed_ = false;
  // Declared before components_, so it is destroyed after them and still exists while their
  // destructors run.
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace hp

#pragma once
// The base of everything that lives on a scene object. The engine calls the lifecycle hooks in the
// order of docs/engine.md; components override the ones they need.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace hp {

class Collider;
struct Collision;
class Engine;
class GameObject;
class Transform;
struct Time;

// The per-frame hooks; the engine calls each only on components whose class overrides it.
enum FrameHook : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  Time& time() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return enabledCalled_; }
  bool destroyed() const { return destroyed_; }
  // The class name, for logs and the automation channel.
  std::string typeName() const;

  // ---- routines: owned by this component ----
  RoutineHandle startRoutine(Routine routine);
  // A routine started by name can also be stopped by that name.
  RoutineHandle startRoutine(std::string name, Routine routine);
  void stopRoutine(RoutineHandle& handle);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();
  bool isRunning(RoutineHandle handle) const;

  // ---- named invocations of exposed operations, in scaled time ----
  void invoke(std::string name, float delaySeconds);
  void invokeRepeating(std::string name, float delaySeconds, float repeatSeconds);
  void cancelInvoke(std::string_view name);  // every pending invocation of that name
  void cancelInvoke();                       // all of this component's invocations
  bool isInvoking(std::string_view name) const;

  // ---- operations callable by name (invocations, buttons in data, the automation channel) ----
  void expose(std::string name, std::function<void()> fn);
  bool call(std::string_view name);
  bool hasOperation(std::string_view name) const;
  std::vector<std::string> operationNames() const;
  // For calls bound by name (buttons, keys): a mistyped name logs an error naming the operations
  // this component does have, when the binding is made and again whenever it fires.
  bool checkOperation(std::string_view name) const;
  bool callOrReport(std::string_view name);

  // ---- lifecycle hooks ----
  virtual void awake() {}      // once, when the object is first active (after the whole scene is built)
  virtual void onEnable() {}
  virtual void start() {}      // once, before the first update, after every creation call of its scene
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool paused) {}
  virtual void onApplicationFocus(bool focused) {}
  virtual void onApplicationQuit() {}
  // physics contacts; `other` stays readable for the whole call
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerStay(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  virtual void onCollisionEnter(const Collision& c) {}
  virtual void onCollisionExit(const Collision& c) {}

 private:
  friend class GameObject;
  friend class Engine;
  // Brings the awake/enable state in line with the enabled flag and the object's activity.
  void refresh();

  // Which frame hooks T overrides. The address of an inherited hook has Component's member type.
  template <class T>
  static constexpr std::uint8_t hooksOf() {
    using Hook = void (Component::*)();
    return (std::is_same_v<decltype(&T::fixedUpdate), Hook> ? 0 : kFixedUpdateHook) |
           (std::is_same_v<decltype(&T::update), Hook> ? 0 : kUpdateHook) |
           (std::is_same_v<decltype(&T::lateUpdate), Hook> ? 0 : kLateUpdateHook);
  }

  GameObject* owner_ = nullptr;
  std::uint64_t serial_ = 0;  // creation order, from 1
  std::uint8_t hooks_ = 0;
  bool listed_ = false;  // in the engine's lists of its hooks: enabled and started
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool queuedForStart_ = false;
  std::vector<std::pair<std::string, std::function<void()>>> operations_;
};

// The first live component of `object` that exposes `name`; when none does, logs an error naming the
// operations its components have.
Component* findOperation(const GameObject& object, std::string_view name);

}  // namespace hp

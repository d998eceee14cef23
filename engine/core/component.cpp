/*
 * Drives a component's life cycle and gives it routines, timed calls and operations that can be
 * called by name. Changes of state go through refresh(), which compares what the component should
 * be with the hooks it has already run and calls the ones due. Routines and invocations are handed
 * to the engine's scheduler with this component as their owner, while operations are kept here in
 * a list. The engine is reached through `owner_`, which must therefore be set before these methods
 * are used.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace hp {

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }
Time& Component::time() const { return owner_->engine().time(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  refresh();
}

// Can be called again without a change of state: `enabledCalled_` pairs each onEnable with one
// onDisable, and `awoken_` limits awake to one run.
void Component::refresh() {
  Engine& e = engine();
  if (destroyed_ || !owner_->activeInHierarchy()) {
    if (enabledCalled_) {
      // The flag changes before the hook runs, so a hook that leads back here does not trigger
      // itself a second time. The branches below keep the same order.
      enabledCalled_ = false;
      e.relist(*this);
      onDisable();
    }
    // Deactivating the object ends its routines; invocations keep running.
    if (!destroyed_) e.scheduler().stopAll(*this);
    return;
  }
  // While the engine is building, no hook runs and no flag changes, so a later refresh can go
  // through the full sequence.
  if (e.building()) {
    e.pendingAwake_.push_back(this);
    return;
  }
  // Does not depend on `enabled_`: a disabled component still awakes once its object is active.
  if (!awoken_) {
    awoken_ = true;
    awake();
    // awake() may have destroyed the component or deactivated its object, and onEnable must not
    // follow then.
    if (destroyed_ || !owner_->activeInHierarchy()) return;
  }
  if (enabled_ && !enabledCalled_) {
    enabledCalled_ = true;
    e.relist(*this);
    onEnable();
    // Being disabled and enabled again before its start does not queue the component twice.
    if (!started_ && !queuedForStart_) e.queueStart(*this);
  } else if (!enabled_ && enabledCalled_) {
    enabledCalled_ = false;
    e.relist(*this);
    onDisable();
  }
}

std::string Component::typeName() const {
  int status = 0;
  const char* mangled = typeid(*this).name();
  // The demangler allocates its result with malloc, hence the free below once the text is copied.
  // If it fails, the mangled name is used.
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : mangled;
  std::free(d);
  // Keeps what follows the last "::", so "hp::Door" becomes "Door".
  if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
  return name;
}

RoutineHandle Component::startRoutine(Routine routine) { return startRoutine(std::string{}, std::move(routine)); }

RoutineHandle Component::startRoutine(std::string name, Routine routine) {
  // Only the object's state counts here: a disabled component on an active object can still start
  // routines.
  if (destroyed_ || !owner_->activeInHierarchy()) {
    log::warning("routine of " + typeName() + " on '" + owner_->name() + "' not started: the object is inactive; activate it first");
    return {};
  }
  return engine().scheduler().start(*this, std::move(name), std::move(routine));
}

void Component::stopRoutine(RoutineHandle& handle) {
  if (handle) engine().scheduler().stop(handle);
  handle = {};
}

void Component::stopRoutine(std::string_view name) { engine().scheduler().stopByName(*this, name); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }
bool Component::isRunning(RoutineHandle handle) const { return engine().scheduler().running(handle); }

void Component::invoke(std::string name, float delaySeconds) {
  if (destroyed_) return;
  // The -1 means no repeat, which is why invokeRepeating accepts only times above 0.
  engine().scheduler().invoke(*this, std::move(name), delaySeconds, -1);
}

void Component::invokeRepeating(std::string name, float delaySeconds, float repeatSeconds) {
  if (destroyed_) return;
  if (repeatSeconds <= 0) {
    log::error("invokeRepeating of " + typeName() + "." + name + ": the repeat time must be above 0; nothing scheduled");
    return;
  }
  engine().scheduler().invoke(*this, std::move(name), delaySeconds, repeatSeconds);
}

void Component::cancelInvoke(std::string_view name) {
  // An empty name is how the overload below asks the scheduler to cancel everything, so one passed
  // here is ignored.
  if (!name.empty()) engine().scheduler().cancelInvoke(*this, name);
}
void Component::cancelInvoke() { engine().scheduler().cancelInvoke(*this, {}); }
bool Component::isInvoking(std::string_view name) const { return engine().scheduler().invoking(*this, name); }

// Names stay unique: exposing one again replaces its function and keeps its place in the list.
void Component::expose(std::string name, std::function<void()> fn) {
  for (auto& op : operations_)
    if (op.first == name) {
      op.second = std::move(fn);
      return;
    }
  operations_.emplace_back(std::move(name), std::move(fn));
}

bool Component::call(std::string_view name) {
  if (destroyed_) return false;
  for (auto& op : operations_)
    if (op.first == name) {
      // Without the copy, growing the list or replacing this entry would destroy the function
      // while it runs. For the same reason `op` must not be used after the call.
      auto fn = op.second;  // the call may expose more operations
      fn();
      return true;
    }
  return false;
}

bool Component::hasOperation(std::string_view name) const {
  for (auto& op : operations_)
    if (op.first == name) return true;
  return false;
}

std::vector<std::string> Component::operationNames() const {
  std::vector<std::string> out;
  for (auto& op : operations_) out.push_back(op.first);
  return out;
}

namespace {

// "a, b" of a component's operation names, each after `prefix`, added to `list`.
void listOperations(std::string& list, const Component& c, const std::string& prefix) {
  for (auto& op : c.operationNames()) list += (list.empty() ? "" : ", ") + prefix + op;
}

// `missing` says who lacks the operation, up to its name.
void reportMissing(const std::string& missing, std::string_view name, const std::string& offered) {
  log::error(missing + " '" + std::string(name) + "' (operations: " + (offered.empty() ? "none" : offered) + ")");
}

}  // namespace

// Logs a miss along with the operations on offer, and runs nothing.
bool Component::checkOperation(std::string_view name) const {
  if (hasOperation(name)) return true;
  std::string offered;
  listOperations(offered, *this, "");
  reportMissing(typeName() + " on '" + gameObject().path() + "' has no operation", name, offered);
  return false;
}

bool Component::callOrReport(std::string_view name) {
  if (destroyed_) return false;
  return checkOperation(name) && call(name);
}

// The first component in the object's order that has the operation wins. Names are gathered on the
// way, so a miss can list them all, as in "Door.open, Lamp.toggle". The object keeps ownership of
// the returned component.
Component* findOperation(const GameObject& object, std::string_view name) {
  std::string offered;
  for (const auto& c : object.components()) {
    if (c->destroyed()) continue;
    if (c->hasOperation(name)) return c.get();
    listOperations(offered, *c, c->typeName() + ".");
  }
  reportMissing("no component on '" + object.path() + "' has operation", name, offered);
  return nullptr;
}

}  // namespace hp

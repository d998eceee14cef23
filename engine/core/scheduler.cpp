/*
 * Drives coroutines and delayed calls by name from the frame clock. start() runs a routine to its
 * first wait, resume() copies that wait out of the promise, and the phase methods resume the
 * entries whose wait is over. Stopping or cancelling only marks an entry; sweep() erases it after
 * a walk, so indexes stay valid while callbacks add or stop entries.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace hp {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrowing gives access to the message. Returning normally takes the coroutine to its final
    // suspend, where resume() finds it done.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log::error("routine ended by an unknown exception");
  }
}

Scheduler::~Scheduler() {
  for (auto& e : routines_)
    if (e->h) e->h.destroy();
}

RoutineHandle Scheduler::start(Component& owner, std::string name, Routine routine) {
  if (!routine) return {};
  auto e = std::make_unique<RoutineState>();
  e->id = nextId_++;
  e->owner = &owner;
  e->ownerToken = owner.token();
  e->name = std::move(name);
  e->h = routine.release();
  // The entry lives on the heap, so this reference survives if the routine starts others and
  // routines_ reallocates.
  RoutineState& ref = *e;
  routines_.push_back(std::move(e));
  resume(ref);  // runs at once up to its first wait
  return ref.done ? RoutineHandle{} : RoutineHandle{ref.id};
}

void Scheduler::resume(RoutineState& e) {
  if (e.done) return;
  e.running = true;
  e.h.resume();
  e.running = false;
  // A routine that stopped itself has done set but its frame intact; with running now false, this
  // second finish() destroys it.
  if (e.done || e.h.done()) {
    finish(e);
    return;
  }
  auto& p = e.h.promise();
  e.wait = p.wait;
  e.suspendFrame = time_.frameCount;
  if (e.wait == WaitKind::Seconds) e.wakeAt = time_.time + p.seconds;
  if (e.wait == WaitKind::Realtime) e.wakeAt = time_.unscaledTime + p.seconds;
}

void Scheduler::finish(RoutineState& e) {
  e.done = true;
  sweepNeeded_ = true;
  if (e.running) return;  // the frame is still on the stack: destroyed once it suspends
  if (e.h) e.h.destroy();
  e.h = {};
}

void Scheduler::stop(RoutineHandle h) {
  for (auto& e : routines_)
    if (e->id == h.id) finish(*e);
}

void Scheduler::stopByName(const Component& owner, std::string_view name) {
  for (auto& e : routines_)
    if (e->owner == &owner && !e->name.empty() && e->name == name) finish(*e);
}

void Scheduler::stopAll(const Component& owner) {
  for (auto& e : routines_)
    if (e->owner == &owner) finish(*e);
}

bool Scheduler::running(RoutineHandle h) const {
  if (!h) return false;
  for (auto& e : routines_)
    if (e->id == h.id) return !e->done;
  return false;
}

template <class Pred>
void Scheduler::resumeWhere(Pred pred) {
  // Routines started during this walk wait at least until the next phase.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineState& e = *routines_[i];
    // A null object in the token means the owner is gone, so its routine is not resumed.
    if (!e.done && e.ownerToken->object && pred(e)) resume(e);
  }
  sweep();
}

void Scheduler::resumeAfterUpdate() {
  resumeWhere([this](RoutineState& e) {
    switch (e.wait) {
      case WaitKind::NextFrame: return time_.frameCount > e.suspendFrame;
      case WaitKind::Seconds: return time_.frameCount > e.suspendFrame && time_.time >= e.wakeAt;
      case WaitKind::Realtime: return time_.frameCount > e.suspendFrame && time_.unscaledTime >= e.wakeAt;
      // Has no frame check, unlike the cases above, so a condition can be tested in the frame that
      // set it. An empty one never resumes.
      case WaitKind::Until: return e.h.promise().condition && e.h.promise().condition();
      default: return false;
    }
  });
}

void Scheduler::resumeEndOfFrame() {
  resumeWhere([](RoutineState& e) { return e.wait == WaitKind::EndOfFrame; });
}

void Scheduler::invoke(Component& owner, std::string name, double delay, double repeat) {
  invocations_.push_back({nextId_++, &owner, owner.token(), std::move(name), time_.time + std::max(0.0, delay), repeat});
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view name) {
  // Marked, not erased, because runInvocations() may be walking this vector by index.
  for (auto& inv : invocations_)
    if (inv.owner == &owner && (name.empty() || inv.name == name)) inv.cancelled = true;
  sweepNeeded_ = true;
}

bool Scheduler::invoking(const Component& owner, std::string_view name) const {
  for (auto& inv : invocations_)
    if (inv.owner == &owner && !inv.cancelled && inv.name == name) return true;
  return false;
}

void Scheduler::runInvocations() {
  constexpr int kMaxRepeatsPerFrame = 1000;  // a tiny repeat rate after a long frame must not hang it
  const std::size_t n = invocations_.size();
  // Due in order of due time; those added while running wait for the next frame.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < n; ++i)
    if (!invocations_[i].cancelled && invocations_[i].due <= time_.time) due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [&](auto a, auto b) { return invocations_[a].due < invocations_[b].due; });
  for (std::size_t i : due) {
    // With due 1.0, repeat 0.5 and time 2.2 the call runs for 1.0, 1.5 and 2.0, leaving due at
    // 2.5. Repeats beyond the cap stay due for the next frame.
    for (int k = 0; k < kMaxRepeatsPerFrame; ++k) {
      Invocation& inv = invocations_[i];
      if (inv.cancelled || !inv.ownerToken->object || inv.due > time_.time) break;
      // Updated before the call, so a one-shot operation that checks invoking() no longer finds
      // this entry and can schedule itself again.
      if (inv.repeat > 0)
        inv.due += inv.repeat;  // carry the overshoot: repeats never drift
      else
        inv.cancelled = true;
      auto* owner = const_cast<Component*>(inv.owner);
      std::string name = inv.name;  // the call may add invocations and move the vector
      if (!owner->call(name))
        log::error("invoke: " + owner->typeName() + " has no operation '" + name + "'; expose it under that name first");
      // Indexed afresh, since inv may dangle after the call.
      if (invocations_[i].repeat <= 0) break;
    }
  }
  // Forced, because an owner's death sets no flag of its own.
  sweepNeeded_ = true;
  sweep();
}

void Scheduler::sweep() {
  if (!sweepNeeded_) return;
  sweepNeeded_ = false;
  std::erase_if(routines_, [](auto& e) { return e->done && !e->running; });
  std::erase_if(invocations_, [](auto& inv) { return inv.cancelled || !inv.ownerToken->object; });
}

}  // namespace hp

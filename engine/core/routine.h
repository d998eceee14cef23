#pragma once
// Cooperative routines as C++20 coroutines. A routine is owned by the component that started it: it is
// stopped when that component is destroyed or its object deactivated, and can be stopped by handle or name.
//
//   hp::Routine blink() { co_await hp::WaitSeconds{1}; ... }
//   startRoutine(blink());
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace hp {

struct NextFrame {};                        // resume in the next frame, after updates
struct EndOfFrame {};                       // resume at the end of this frame, after late updates
struct WaitSeconds { float seconds; };      // scaled game time: stands still at time scale 0
struct WaitRealtime { float seconds; };     // unscaled time
struct WaitUntil { std::function<bool()> condition; };  // checked once a frame, after updates

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Realtime, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float seconds = 0;
    std::function<bool()> condition;

    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame) { return set(WaitKind::NextFrame); }
    std::suspend_always await_transform(EndOfFrame) { return set(WaitKind::EndOfFrame); }
    std::suspend_always await_transform(WaitSeconds w) { seconds = w.seconds; return set(WaitKind::Seconds); }
    std::suspend_always await_transform(WaitRealtime w) { seconds = w.seconds; return set(WaitKind::Realtime); }
    std::suspend_always await_transform(WaitUntil w) {
      condition = std::move(w.condition);
      return set(WaitKind::Until);
    }

   private:
    std::suspend_always set(WaitKind k) {
      wait = k;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Names one started routine. Empty (id 0) when the routine could not be started.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace hp

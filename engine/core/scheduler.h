#pragma once
// Runs routines and named invocations for the engine's frame. Capacity grows; stopped entries are
// swept after each phase, never while the list is walked.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace hp {

class Component;
struct Time;

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();

  RoutineHandle start(Component& owner, std::string name, Routine routine);
  void stop(RoutineHandle h);
  void stopByName(const Component& owner, std::string_view name);
  void stopAll(const Component& owner);
  bool running(RoutineHandle h) const;

  void invoke(Component& owner, std::string name, double delay, double repeat);
  void cancelInvoke(const Component& owner, std::string_view name);  // empty name: all of owner's
  bool invoking(const Component& owner, std::string_view name) const;

  // Frame phases.
  void resumeAfterUpdate();  // next-frame, seconds, realtime and until waits
  void runInvocations();
  void resumeEndOfFrame();

  std::size_t routineCount() const { return routines_.size(); }

 private:
  struct RoutineState {
    std::uint64_t id;
    const Component* owner;
    std::shared_ptr<LifeToken> ownerToken;
    std::string name;
    Routine::Handle h;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    std::int64_t suspendFrame = 0;
    bool running = false;
    bool done = false;
  };
  struct Invocation {
    std::uint64_t id;
    const Component* owner;
    std::shared_ptr<LifeToken> ownerToken;
    std::string name;
    double due;
    double repeat;  // < 0: once
    bool cancelled = false;
  };

  void resume(RoutineState& e);
  void finish(RoutineState& e);
  template <class Pred>
  void resumeWhere(Pred pred);
  void sweep();

  const Time& time_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<Invocation> invocations_;
  std::uint64_t nextId_ = 1;
  bool sweepNeeded_ = false;
};

}  // namespace hp

// Routines and named invocations under the time scale, their ownership and their cancellation.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::test::makeEngine;
using hp::test::run;

// The component under test. Invocations reach it through the names given to expose, while routines
// are started from its coroutine methods; the public counters record what ran.
class Timer : public hp::Component {
 public:
  Timer() {
    expose("Tick", [this] { ++ticks; });
    // Schedules itself anew from inside its own call, so one invoke keeps it going every scaled
    // second until it is cancelled or its object is destroyed.
    expose("Again", [this] {
      ++ticks;
      invoke("Again", 1);
    });
  }
  hp::Routine waitThenMark(float s) {
    co_await hp::WaitSeconds{s};
    done = true;
  }
  // Counts before it waits, so frames is already 1 when the routine first suspends. It has no end
  // of its own and runs until something stops it.
  hp::Routine countFrames() {
    for (;;) {
      ++frames;
      co_await hp::NextFrame{};
    }
  }
  hp::Routine endOfFrame() {
    co_await hp::EndOfFrame{};
    atEnd = time().frameCount;
  }
  int ticks = 0, frames = 0;
  // -1 means the routine has not resumed yet, as no frame count is negative.
  std::int64_t atEnd = -1;
  bool done = false;
};

struct ScaleCase {
  float scale;
  double realSeconds;  // real time run
  bool done;           // a 1-second scaled wait has ended
};

class RoutineScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RoutineScale, ScaledWaitFollowsTheTimeScale) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  e->time().timeScale = GetParam().scale;
  t.startRoutine(t.waitThenMark(1.0f));
  hp::test::runFor(*e, GetParam().realSeconds);
  EXPECT_EQ(t.done, GetParam().done);
}

// Times on each side of the 1-second mark: at scale 2, 0.45 real seconds make 0.9 scaled and the
// wait goes on, while 0.55 make 1.1 and it has ended. At scale 0 scaled time stands still, so even
// 30 seconds do not end it.
INSTANTIATE_TEST_SUITE_P(Scales, RoutineScale,
                         ::testing::Values(ScaleCase{1, 0.95, false}, ScaleCase{1, 1.05, true},
                                           ScaleCase{2, 0.45, false}, ScaleCase{2, 0.55, true},
                                           ScaleCase{0, 30, false}));

struct InvokeCase {
  float scale;
  double realSeconds;
  int ticks;  // InvokeRepeating("Tick", 0.5, 1): at 0.5, 1.5, 2.5, ... scaled seconds
};

class InvokeScale : public ::testing::TestWithParam<InvokeCase> {};

TEST_P(InvokeScale, RepeatingInvocationsCountInScaledTimeWithoutDrift) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  e->time().timeScale = GetParam().scale;
  t.invokeRepeating("Tick", 0.5f, 1.0f);
  hp::test::runFor(*e, GetParam().realSeconds);
  EXPECT_EQ(t.ticks, GetParam().ticks);
}

// At scale 2, 5.2 real seconds are 10.4 scaled, which covers the ten ticks from 0.5 to 9.5. The
// 100.4-second case exposes drift: if each interval ran 0.01 s late, the hundredth tick would come
// near 100.49 instead of 99.5 and be missed.
INSTANTIATE_TEST_SUITE_P(Scales, InvokeScale,
                         ::testing::Values(InvokeCase{1, 0.4, 0}, InvokeCase{1, 10.4, 10}, InvokeCase{2, 5.2, 10},
                                           InvokeCase{0, 20, 0}, InvokeCase{1, 100.4, 100}));

TEST(Routine, StartsAtOnceAndResumesOncePerFrame) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  t.startRoutine(t.countFrames());
  // The body runs up to its first co_await inside startRoutine, before any frame. The five frames
  // after that add one each, giving 6.
  EXPECT_EQ(t.frames, 1);
  run(*e, 5);
  EXPECT_EQ(t.frames, 6);
}

TEST(Routine, EndOfFrameResumesInTheSameFrame) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  t.startRoutine(t.endOfFrame());
  std::int64_t started = e->time().frameCount;
  run(*e, 1);
  // The count is read before the frame runs, so started + 1 is the very frame that was run. A
  // routine resumed one frame later would still have atEnd at -1.
  EXPECT_EQ(t.atEnd, started + 1);
}

TEST(Routine, StopByHandleByNameAndAll) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  // Two routines share the one counter: both starts make 2, and the next frame adds 2 for 4. With
  // "named" stopped a frame adds only 1, for 5, and after the handle is stopped the count stays
  // there.
  auto h = t.startRoutine(t.countFrames());
  t.startRoutine("named", t.countFrames());
  EXPECT_TRUE(t.isRunning(h));
  t.stopRoutine("countFrames");  // a routine not started by name is not stopped by name
  run(*e, 1);
  EXPECT_EQ(t.frames, 4);
  t.stopRoutine("named");
  run(*e, 1);
  EXPECT_EQ(t.frames, 5);
  t.stopRoutine(h);
  EXPECT_FALSE(t.isRunning(h));
  // Stopping through a handle also empties the caller's handle, so it tests false afterwards.
  EXPECT_FALSE(h);
  run(*e, 3);
  EXPECT_EQ(t.frames, 5);
}

TEST(Routine, DeactivationStopsRoutinesButNotInvocations) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  auto h = t.startRoutine(t.countFrames());
  t.invoke("Tick", 0.5f);
  // Ends the routine at once, before another frame, so frames stays at the 1 counted on starting.
  // The pending invocation lives on and fires at 0.5 s.
  t.gameObject().setActive(false);
  EXPECT_FALSE(t.isRunning(h));
  hp::test::runFor(*e, 1);
  EXPECT_EQ(t.frames, 1);
  EXPECT_EQ(t.ticks, 1);
  EXPECT_FALSE(t.startRoutine(t.countFrames()));  // refused on an inactive object
}

TEST(Routine, DestroyEndsRoutinesAndInvocations) {
  auto e = makeEngine();
  auto& g = e->createObject("t");
  auto& t = g.addComponent<Timer>();
  run(*e, 1);
  t.startRoutine(t.countFrames());
  t.invokeRepeating("Tick", 0.1f, 0.1f);
  e->destroy(g);
  run(*e, 30);
  // Asks the scheduler and not the component, because t and g may no longer be used once the
  // object is destroyed.
  EXPECT_EQ(e->scheduler().routineCount(), 0u);
}

TEST(Invoke, CancelByNameRemovesEveryPendingInvocationOfThatName) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  t.invoke("Tick", 0.5f);
  t.invoke("Tick", 0.7f);
  t.invoke("Again", 0.2f);
  EXPECT_TRUE(t.isInvoking("Tick"));
  // Removes both pending calls, at 0.5 and 0.7, and leaves the one under another name alone.
  t.cancelInvoke("Tick");
  EXPECT_FALSE(t.isInvoking("Tick"));
  hp::test::runFor(*e, 2.25);
  EXPECT_EQ(t.ticks, 3);  // only "Again": at 0.2, 1.2 and 2.2, each scheduling the next
}

TEST(Invoke, UnknownOperationIsAnErrorLine) {
  auto e = makeEngine();
  auto& t = e->createObject("t").addComponent<Timer>();
  run(*e, 1);
  // Limits the search below to lines logged from here on, so earlier output cannot satisfy it.
  auto mark = hp::Log::get().mark();
  t.invoke("Nope", 0);
  run(*e, 1);
  EXPECT_TRUE(hp::Log::get().contains("invoke: Timer has no operation 'Nope'; expose it under that name first", mark));
}

}  // namespace

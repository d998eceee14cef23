/*
 * Backs off repeated failures, runs the retry as a named routine, balances the ad pause and wraps
 * actions that must not run twice.
 */
#include "game/ads/AdSupport.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/shell/GamePause.h"

float RetryDelay::next() {
  float wait = kFirstSeconds;
  // With 0, 3 and 6 failures behind it the wait is 1, 8 and 60 seconds (64 cut down). Stopping the
  // doubling at the cap keeps a long outage from overflowing it.
  for (int i = 0; i < failures_ && wait < kMaxSeconds; ++i) wait *= 2;
  ++failures_;
  return std::min(wait, kMaxSeconds);
}

namespace {

hp::Routine waitThen(float seconds, std::function<void()> attempt) {
  co_await hp::WaitRealtime{seconds};
  attempt();
}

}  // namespace

void retryLater(hp::Component& owner, const std::string& name, const std::string& what, RetryDelay& delay,
                std::function<void()> attempt) {
  float wait = delay.next();
  hp::log::info(owner.typeName() + ": " + what + " failed; trying again in " + std::to_string(int(wait)) + " s");
  owner.stopRoutine(name);
  owner.startRoutine(name, waitThen(wait, std::move(attempt)));
}

void PauseHold::hold(hp::Engine& engine) {
  held_ = true;
  engine.system<GamePause>().hold(owner_, true);
}

void PauseHold::release(hp::Engine& engine) {
  if (!held_) return;
  held_ = false;
  engine.system<GamePause>().release(owner_);
}

std::function<void()> once(std::function<void()> action) {
  // Copies share one flag through the pointer. It is set before the action runs, so an action that
  // calls back in is not repeated.
  return [done = std::make_shared<bool>(false), action = std::move(action)] {
    if (*done || !action) return;
    *done = true;
    action();
  };
}

#pragma once
// What the ad adapters share: how a full-screen ad they were asked to show went, the wait before a
// failed network is tried again, and the pause that freezes the game under an ad.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/component.h"

// A full-screen ad an adapter was asked to show: it opened, it closed, or it could not be shown.
enum class AdShowEvent { Opened, Closed, FailedToShow };

// The wait before a failed load or initialisation is tried again: 1, 2, 4 ... seconds, at most 60,
// and 1 again after a success. Networks that fail inside the call or stay down are asked again on a
// later frame, never from inside their own answer.
class RetryDelay {
 public:
  static constexpr float kFirstSeconds = 1;
  static constexpr float kMaxSeconds = 60;
  float next();
  void reset() { failures_ = 0; }

 private:
  int failures_ = 0;
};

// Runs `attempt` after the next wait of `delay`, in unscaled time (ad networks answer while the game
// is paused), as `owner`'s routine `name`; a retry already waiting under that name is replaced. Logs
// "<owner>: <what> failed; trying again in N s".
void retryLater(hp::Component& owner, const std::string& name, const std::string& what, RetryDelay& delay,
                std::function<void()> attempt);

// An ad's pause: it freezes the game and holds the sound under its owner's name in the shared pause
// (GamePause).
class PauseHold {
 public:
  explicit PauseHold(std::string owner) : owner_(std::move(owner)) {}
  void hold(hp::Engine& engine);  // holding twice is holding once
  void release(hp::Engine& engine);
  bool held() const { return held_; }

 private:
  std::string owner_;
  bool held_ = false;
};

// An action that runs at most once however often it is called: networks may report a reward twice.
std::function<void()> once(std::function<void()> action);

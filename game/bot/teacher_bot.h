#pragma once
// A player for the teacher, for self-play and balancing. It uses only what a player has: it reads the
// screen (where the student is, the gauge, the step button) and works the slider steering and the
// step button. It never moves the teacher itself.
//
// Between steps it turns towards where the student will be when a step would reach it, or, when a
// wall stands between them, towards the first corner of the walking path; it taps the step button
// once the gauge is full and it is aimed (or has waited long enough). A fair, not perfect player: it
// reacts after a short delay and aims a little off, both drawn from its own seeded generator. While
// the soda schoolmate's spray covers the screen it cannot see the student and keeps its last aim.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/bot/bot_hands.h"

class Sing_Game;

namespace hp::bot {

struct BotSkill {
  float aimTolerance = 4;      // degrees off the aim at which it stops turning and may step
  float aimJitter = 6;         // each step's aim is off by up to this many degrees either way
  float reactionMin = 0.12f;   // seconds from a full gauge to the tap, drawn per step
  float reactionMax = 0.35f;
  float longestHold = 1.2f;    // a full gauge is never held longer than this for aiming
  float leadSeconds = 1.0f;    // looks this far ahead along the student's walk, at most
  float rayHeight = 0.5f;      // sight lines run this high above the floor (below the desks)
  float aimPeriod = 0.2f;      // seconds between two looks at where to go (three sight rays each); 0.1 played no better
};

class TeacherBot : public Component {
 public:
  explicit TeacherBot(std::uint64_t seed, BotSkill skill = {});

  // Joining and leaving are heard by a recording, as its acts are (bot_hands.h).
  void awake() override;
  void start() override;
  void update() override;
  // Lets go of the steering, so a bot taken off mid-turn leaves no control held.
  void onDisable() override;
  void onDestroy() override;

  // Taps of the step button so far.
  int steps() const { return steps_; }

 private:
  Vec3 aimPoint(Sing_Game& director);
  void steer(Sing_Game& director, float error);
  void tapWhenReady(Sing_Game& director, float error);

  BotSkill skill_;
  std::uint64_t seed_;
  Random random_;
  BotHands hands_;
  bool tappedThisFill_ = false;
  double fullSince_ = -1;    // game time the gauge was first seen full, -1 while it fills
  float reaction_ = 0;       // this step's reaction time
  float jitter_ = 0;         // this step's aim error, degrees
  Vec3 aim_{0};
  double nextAimAt_ = 0;
  Vec3 lastStop_{0};
  bool lastStepBlocked_ = false;
  int steps_ = 0;
};

}  // namespace hp::bot

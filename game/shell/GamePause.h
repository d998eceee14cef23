#pragma once
// The one rule for freezing the game. Whatever stops the game for the player (the pause menu, the
// in-game shop window, the wallet's pause panel, an ad) holds a pause under its own name, and time
// stands still while any pause is held. The first pause keeps the time scale it found (the game's
// speed mode) and only the last one released gives it back: closing one pause never wakes a game
// that is still under another, and a game in speed mode 2 goes on at 2.
//
// A pause may hold the sound off too (the wallet's pause panel, an ad): the sound goes off with the
// first such pause and comes back as it was found only when the last of them is released, in
// whatever order they end.
//
// An owner releases its pauses before it goes (a scene object in its onDestroy at the latest).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

class GamePause : public hp::System {
 public:
  explicit GamePause(hp::Engine& engine) : engine_(engine) {}

  // Holding a pause that is already held changes nothing.
  void hold(std::string_view owner, bool muteSound = false);
  // Releasing a pause that is not held changes nothing.
  void release(std::string_view owner);
  bool held(std::string_view owner) const;
  bool paused() const { return !owners_.empty(); }
  // Sets the game's own speed: at once when nothing holds a pause, else as the scale the last
  // release gives back, so a game that starts under a pause (an ad at its scene load) stays frozen.
  void setTimeScale(float scale);

 private:
  struct Holder {
    std::string owner;
    bool mutes;
  };
  bool muting() const;

  hp::Engine& engine_;
  std::vector<Holder> owners_;
  float resumeScale_ = 1;       // the time scale in force when the first pause was taken
  bool soundWasOff_ = false;    // the sound setting when the first muting pause was taken
};

#pragma once
// Self-play: the teacher bot plays whole games, each in a fresh engine with a store in memory (the
// player's settings are never touched), and each game is reported as one JSON line.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "app/options.h"
#include "engine/core/engine.h"

namespace hp::app {

struct GameReport {
  std::uint64_t seed = 0;
  int difficulty = 1;
  int speedMode = 1;
  std::string result;   // "win", "loss", "timeout" (the game time limit was reached) or "quit" (the game asked to)
  int time = 0;         // "Game Result - Time": whole seconds on the HUD clock
  int notebooks = 0;    // "Game Result - Book Count"
  int steps = 0;        // taps of the step button
  long frames = 0;
  double simSeconds = 0;  // scaled game time
  double wallMs = 0;
  bool keysWritten = false;  // the three result keys were in the store when "Finish" loaded
};

// What one self-play game is played with: its seed, settings and limits.
struct GamePlan {
  std::uint64_t seed = 1;
  int difficulty = 1;
  int speedMode = 1;
  double timeLimit = 900;     // seconds of game time before the game is given up
  float frameDelta = 1.0f / 60;
  bool dev = false;
  bool characters = true;  // off: the chase without the school's other characters
  std::filesystem::path replaysDir;  // each game's replay is written here; empty: none
};

// Plays one game from a fresh "Game" scene to "Finish" or the limit. Throws DataError for broken data.
// `onFrame`, when set, sees the engine once the game is loaded and after every frame (benchmarks time
// the frames with it).
GameReport playGame(const std::filesystem::path& dataRoot, const GamePlan& plan,
                    const std::function<void(Engine&)>& onFrame = {});

std::string toJson(const GameReport& r);

// Plays opt.games games with seeds opt.seed, opt.seed + 1, ..., prints a line per game and a summary
// line to `out`. Returns the process exit code.
int runAutoplay(const Options& opt, const std::filesystem::path& dataRoot, std::ostream& out);

}  // namespace hp::app

#pragma once
// Every game is recorded: a recording starts as the "Game" scene is built and ends as the scene
// after it is (the results, the menu, another game). A game that reached the results leaves its
// replay in LastGameReplay before the results screen is built; every replay is filed when a folder
// is given (docs/replay-format.md).
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/replay/replay.h"
#include "scenes/registry.h"

namespace hp::scenes {

// What a replay says about its game.
struct GameFacts {
  int difficulty = 1;  // 0 easy, 1 normal, 2 hard
  int speedMode = 1;
  bool night = false;
  bool characters = true;
  bool finished = false;  // it reached the results
  bool win = false;
  int hudSeconds = 0;     // the HUD clock's whole seconds: the time a best time and a board take
  int notebooks = 0;
};
GameFacts factsOf(const std::vector<replay::Value>& setup, const std::vector<replay::Value>& result);
const char* difficultyName(int difficulty);

// The values that shape the game starting now: the whole settings store and the run's switches.
std::vector<replay::Value> gameSetup(Engine& engine, const GameSetup& setup);
// How the game that has just left its scene for `next` ended, from the store.
std::vector<replay::Value> gameResult(const Prefs& prefs, const std::string& next);
// A replay's setup, put back: the store's values into `prefs`, the switches into `setup` (an empty
// afterEntry: the game was played without the start scene's lasting objects, so "Game" comes first).
void restoreSetup(const std::vector<replay::Value>& values, Prefs& prefs, GameSetup& setup);

void recordGames(Engine& engine, const GameSetup& setup);

}  // namespace hp::scenes

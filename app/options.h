#pragma once
// What the command line asked for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "platform/gameservices/availability.h"
#include "platform/os/data_paths.h"

namespace hp::app {

struct Options {
  bool headless = false;
  bool dev = false;
  bool realtime = false;
  bool control = false;               // commands on stdin, answers on stdout (docs/automation.md)
  std::filesystem::path script;       // the same commands from a file; a failed one ends the run
  bool commandDriven() const { return control || !script.empty(); }
  std::filesystem::path dataDir;      // empty: the user's data directory
  std::filesystem::path dataRoot;     // empty: found next to the binary or in the source tree
  std::string dateUrl;                // empty: the date source of data/net.toml
  gameservices::Availability services = gameservices::Availability::Online;  // --services
  std::string servicesUrl;            // --services http://...: the online game service
  std::string ads;                    // the ad networks' fill profile; empty: the one data/ads.toml names
  std::uint64_t seed = 0;             // 0: taken from the clock
  LogLevel logLevel = LogLevel::Info;
  std::optional<long> frames;         // run this many frames, then quit
  std::optional<double> seconds;      // run this many game-loop seconds, then quit
  float fixedDelta = 1.0f / 60;       // headless frame delta
  // Self-play (--autoplay): the teacher bot plays whole games and reports each as a JSON line.
  bool autoplay = false;
  int games = 1;
  int difficulty = 1;                 // 0 easy, 1 normal, 2 hard
  int speedMode = 1;                  // 1 or 2
  double gameTimeLimit = 900;         // seconds of game time before a game is given up as a timeout
  bool characters = true;             // the school's other characters in self-play
  std::filesystem::path replaysDir;   // self-play: file every game's replay here (--replays)
  // Replays (docs/replay-format.md):
  std::filesystem::path verifyReplay;  // play this replay headless, print how it ended, exit
  bool buildId = false;                // print the build id replays carry, exit
  std::filesystem::path replay;        // watch this replay (in a window; headless it plays through)
  int replaySpeed = 1;                 // the speed the watching starts at: 1, 2, 4 or 8
  // Desktop front end only:
  std::optional<int> fpsCap;          // at most this many frames a second; 0 also turns vsync off
  std::filesystem::path screenshot;   // write the last of --frames frames (default 1) here, then quit
  bool benchRender = false;           // draw for --seconds (default 10), print frame times and cold starts
  std::string demoScene;              // "day" or "night": the front end's own test scene instead of the game
  int windowWidth = 1280, windowHeight = 720;  // window points at start
  bool windowSizeGiven = false;       // --window-size: this run's size, over the one the player left
  bool needsWindow() const { return !screenshot.empty() || benchRender || !demoScene.empty(); }
};

enum class ParseOutcome { Run, Exit };
struct ParseResult {
  ParseOutcome outcome = ParseOutcome::Run;
  int exitCode = 0;
};
// Parses argv into `out`. Help and version print and exit 0; a bad flag prints one line and exits 2.
ParseResult parseCommandLine(int argc, char** argv, Options& out);

using os::defaultDataDir;
using os::findDataRoot;
using os::cacheDirFor;

}  // namespace hp::app

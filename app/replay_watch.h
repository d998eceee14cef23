#pragma once
// Watching a replay from the game's screens (the results' WATCH REPLAY, the menu's REPLAYS): the
// replay goes into a file of its own and a playback of this same program plays it, in a window when
// the game has one, else headless; the game waits meanwhile where the player left it and carries
// on there. A process of its own because the game's managers keep process-wide slots: a second
// engine beside the running game would take them over.
#include <filesystem>
#include <functional>
#include <string>

#include "app/options.h"

namespace hp::app {

class ReplayWatcher {
 public:
  ReplayWatcher(const Options& opt, std::filesystem::path dataRoot);
  // Returns when the playback has ended. Its outcome (or why it could not play) is logged.
  void watch(const std::string& replayBytes);
  // Set by a front end that has a window: the game steps aside while the playback plays in one of
  // its own. Unset, the playback is headless.
  std::function<void(bool away)> away;

 private:
  std::filesystem::path dataRoot_;
  std::string logLevel_;
};

}  // namespace hp::app

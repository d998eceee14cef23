#pragma once
// A replay played in an engine of its own, built as the recorded game's world: the store's values,
// the run's switches, and the start scene's lasting objects when the game had them. Nothing of the
// player's is touched: the store lives in memory, and the game services' file in a folder of its own
// that goes with the session.
//
// Driving it: step(k) feeds k recorded frames (one call per wall frame: k is the speed); seeking is
// a new session and runTo(frame), which feeds frames as fast as it can. A front end that draws the
// engine should be attached after runTo, so the skipped frames are not drawn.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/replay/player.h"
#include "scenes/game_replays.h"

namespace hp::app {

class ReplaySession {
 public:
  // Throws DataError for broken data files.
  ReplaySession(replay::Replay replay, const std::filesystem::path& dataRoot);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  Engine& engine() { return *engine_; }
  const replay::Replay& replay() const { return player_->replay(); }
  // The recorded game's scene was reached; false only when the world could not get there.
  bool ready() const { return player_->started(); }
  std::size_t frame() const { return player_->frame(); }
  std::size_t frames() const { return player_->frames(); }
  // Every recorded frame was fed, or the game has left its scene (its end came).
  bool done() const;
  void step(std::size_t frames = 1);
  void runTo(std::size_t frame);
  // How the game stands: its result once it reached the results.
  scenes::GameFacts reached() const;

 private:
  std::filesystem::path userDir_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<replay::Player> player_;
};

// The replay in `file` when this build can play it (a game's, of this build, readable whole); else
// nothing, with the one-line reason in `error`.
std::optional<replay::Replay> playableReplay(const std::filesystem::path& file, std::string& error);
// The one line of a replay that cannot be played: {"error": ...}. Returns 2, the exit code.
int refuseReplay(std::ostream& out, const std::string& why);
// The one JSON line of how a session's game stands against its recording. Returns 0 when it ended
// as recorded at its last frame, 1 when not.
int reportOutcome(ReplaySession& session, double wallSeconds, std::ostream& out);

// --verify-replay: plays the file headless as fast as it can and prints one JSON line. Exit 0 when
// the result was reached again, 1 when not, 2 for a file that cannot be played.
int verifyReplay(const std::filesystem::path& file, const std::filesystem::path& dataRoot, std::ostream& out);

}  // namespace hp::app

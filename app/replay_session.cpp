/*
 * Plays a recorded game again in an engine of its own and judges whether it ends as it did when
 * recorded. verifyReplay runs the whole path: playableReplay turns down what this build cannot
 * play, the session's constructor restores the setup and runs frames until the player has started,
 * runTo feeds the recorded frames, and reportOutcome compares the two results. The session has to
 * be ready before frames are fed, since step does nothing until then. A refused file and a
 * DataError while playing end alike: one JSON line and exit code 2.
 */
#include "app/replay_session.h"

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/core/prefs.h"
#include "engine/replay/build_id.h"
#include "game/bot/replayed_bot.h"
#include "scenes/data_error.h"
#include "scenes/registry.h"

namespace hp::app {
namespace {

// A port where nothing listens: the playback's start scene goes on without a network date, at once.
constexpr const char* kNoDateServer = "http://127.0.0.1:9/";
constexpr int kLongestWayIn = 600;  // frames from the start scene to the game, at most
// 600 frames of 1/60 s give the way in at most 10 simulated seconds.
constexpr float kWayInDelta = 1.0f / 60;

std::filesystem::path makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hallpass-replay-XXXXXX").string();
  // mkdtemp writes the name it made over the X's in place, so pattern holds the real path when it
  // is returned.
  if (!::mkdtemp(pattern.data())) throw DataError("cannot make a folder for the replay's game services in " + pattern);
  return pattern;
}

nlohmann::ordered_json resultJson(const scenes::GameFacts& f) {
  return {{"win", f.win}, {"hud_seconds", f.hudSeconds}, {"notebooks", f.notebooks}};
}

}  // namespace

ReplaySession::ReplaySession(replay::Replay replay, const std::filesystem::path& dataRoot) : userDir_(makeTempDir()) {
  auto prefs = Prefs::inMemory();
  scenes::GameSetup setup;
  // Reads the recording before it is moved into the player below, and fills prefs and setup before
  // the engine takes the store and the seed.
  scenes::restoreSetup(replay.setup, *prefs, setup);
  setup.record = false;
  setup.dateUrl = kNoDateServer;
  const bool shell = !setup.afterEntry.empty();
  engine_ = std::make_unique<Engine>(EnginePaths{dataRoot, userDir_}, std::move(prefs), setup.seed);
  scenes::registerGame(*engine_, setup);
  player_ = std::make_unique<replay::Player>(*engine_, std::move(replay));
  bot::playBotsFrom(*player_, *engine_);
  engine_->loadFirstScene(shell ? "Entry" : player_->replay().start.scene);
  // Running out of frames or a quit request throws nothing here: the session is then left not
  // ready, which the caller has to check.
  for (int i = 0; i < kLongestWayIn && !player_->started() && !engine_->quitRequested(); ++i) engine_->frame(kWayInDelta);
}

// The player was built on the engine, so it goes first; the folder goes last, once the engine that
// was given it is gone. The error_code keeps a failed removal from throwing out of the destructor.
ReplaySession::~ReplaySession() {
  player_.reset();
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(userDir_, ec);
}

// Also true while a way in through "Entry" has not yet reached the start scene, so it does not
// tell a finished game from one never reached; ready() does.
bool ReplaySession::done() const {
  return player_->done() || engine_->scenes().activeScene().name != player_->replay().start.scene ||
         engine_->quitRequested();
}

void ReplaySession::step(std::size_t frames) {
  for (std::size_t i = 0; i < frames && ready() && !done(); ++i) player_->step();
}

void ReplaySession::runTo(std::size_t frame) {
  // Goes forward only: at frame 100, runTo(250) feeds 150 frames and runTo(40) none. The test also
  // keeps the unsigned 40 - 100 from wrapping to a huge count.
  if (frame > player_->frame()) step(frame - player_->frame());
}

scenes::GameFacts ReplaySession::reached() const {
  const std::string& scene = engine_->scenes().activeScene().name;
  return scenes::factsOf(player_->replay().setup,
                         scenes::gameResult(engine_->prefs(), scene == player_->replay().start.scene ? "" : scene));
}

int refuseReplay(std::ostream& out, const std::string& why) {
  out << nlohmann::json{{"error", outsideText(why, 1024)}}.dump() << '\n';
  return 2;
}

std::optional<replay::Replay> playableReplay(const std::filesystem::path& file, std::string& error) {
  auto read = replay::readFile(file);
  if (!read.replay) {
    error = read.error;
    return std::nullopt;
  }
  const std::string& build = read.replay->build;
  if (build != replay::buildId()) {
    error = "the replay was recorded by build " + build + "; this is build " + replay::buildId() +
            " (a replay plays the same game only in its own build)";
    return std::nullopt;
  }
  if (read.replay->start.scene != "Game") {
    error = "the replay is not of a game (it starts in '" + read.replay->start.scene + "')";
    return std::nullopt;
  }
  // A member of a local is not moved by a plain return; without the move the whole recording would
  // be copied.
  return std::move(read.replay);
}

int reportOutcome(ReplaySession& session, double wallSeconds, std::ostream& out) {
  scenes::GameFacts recorded = scenes::factsOf(session.replay().setup, session.replay().result);
  scenes::GameFacts reached = session.reached();
  // The game must end where it ended, at its last frame, the way it ended.
  bool ended = session.engine().scenes().activeScene().name != session.replay().start.scene;
  // A game that leaves its scene early fails on the frame count: with 9000 recorded frames and the
  // end at 8990, step stops there and 8990 != 9000. The HUD's seconds are compared exactly, with
  // no tolerance.
  bool match = ended && session.frame() == session.frames() && recorded.finished == reached.finished &&
               recorded.win == reached.win && recorded.hudSeconds == reached.hudSeconds &&
               recorded.notebooks == reached.notebooks;
  nlohmann::ordered_json j{{"match", match},
                           {"build", session.replay().build},
                           {"difficulty", scenes::difficultyName(recorded.difficulty)},
                           {"speed_mode", recorded.speedMode},
                           {"night", recorded.night},
                           {"recorded", resultJson(recorded)},
                           {"reached", resultJson(reached)},
                           {"frames", session.frame()},
                           {"wall_seconds", wallSeconds}};
  out << j.dump() << '\n';
  return match ? 0 : 1;
}

int verifyReplay(const std::filesystem::path& file, const std::filesystem::path& dataRoot, std::ostream& out) {
  // Taken before the file is read, so wall_seconds covers reading, the way in and the playback.
  auto began = std::chrono::steady_clock::now();
  std::string error;
  auto replay = playableReplay(file, error);
  if (!replay) return refuseReplay(out, error);
  try {
    ReplaySession session(std::move(*replay), dataRoot);
    if (!session.ready()) return refuseReplay(out, "the replay's game could not be reached from its start");
    session.runTo(session.frames());
    return reportOutcome(session, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), out);
  } catch (const DataError& e) {
    return refuseReplay(out, e.what());
  }
}

}  // namespace hp::app

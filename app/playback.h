#pragma once
// A replay watched: paused or playing at 1x, 2x, 4x or 8x, seeking by a few seconds or to any point
// of its seek bar. A seek forward plays on as fast as it can; a seek back plays a new session from
// the start to the point. After the recorded game the screen it went to (the results) plays on for
// a while, and then the playback is over. Nothing here draws or reads a device: a front end shows
// the session and turns the player's keys into controls.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/replay_session.h"
#include "engine/core/input.h"

namespace hp::app {

enum class Control { None, Pause, Back, Forward, Faster, Slower, End };
// Space pauses, Left and Right seek, Up and Down change the speed, Escape ends (a gamepad's A,
// d-pad or stick and B or Start arrive as those keys).
Control controlFor(Key key);

class Playback {
 public:
  static constexpr std::array<int, 4> kSpeeds{1, 2, 4, 8};
  static constexpr double kSeekSeconds = 5;
  static constexpr int kEndFrames = 300;  // of the screen after the game: the results come in by 3 s
  static constexpr float kEndDelta = 1.0f / 60;
  static constexpr double kLongestWallFrame = 0.25;  // a stall is not made up for

  // Throws DataError for broken data files, and when the replay's game cannot be reached.
  Playback(replay::Replay replay, std::filesystem::path dataRoot);

  ReplaySession& session() { return *session_; }
  // A wall frame that took `wallSeconds`: the recorded frames of speed() times as long, none while
  // paused; after the recording, frames of the screen it went to.
  void advance(double wallSeconds);
  // False when the control was End: the player is done watching.
  bool apply(Control c);
  void seekTo(std::size_t frame);
  void seekToFraction(double fraction);  // 0 the start, 1 the end of the recording

  bool paused() const { return paused_; }
  int speed() const { return kSpeeds[speed_]; }
  std::size_t frame() const { return session_->frame(); }
  std::size_t frames() const { return session_->frames(); }
  double seconds(std::size_t frame) const { return times_[frame]; }  // recorded time at a frame
  // The recording has been played through and its end shown.
  bool over() const { return afterEnd_ >= kEndFrames; }

  // Around a seek back, which replaces the session: a front end lets go of the old one's engine
  // and takes the new one's.
  std::function<void()> leaving, arrived;

 private:
  void newSession();

  replay::Replay replay_;
  std::filesystem::path dataRoot_;
  std::unique_ptr<ReplaySession> session_;
  std::vector<double> times_;  // times_[i]: recorded seconds before frame i + 1
  bool paused_ = false;
  std::size_t speed_ = 0;
  int afterEnd_ = 0;
  double owed_ = 0;  // seconds of playback due that no frame has taken yet
};

}  // namespace hp::app

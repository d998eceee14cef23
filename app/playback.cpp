#include "app/playback.h"

#include <algorithm>

#include "scenes/data_error.h"

namespace hp::app {

Control controlFor(Key key) {
  switch (key) {
    case Key::Space: return Control::Pause;
    case Key::Left: return Control::Back;
    case Key::Right: return Control::Forward;
    case Key::Up: return Control::Faster;
    case Key::Down: return Control::Slower;
    case Key::Escape: return Control::End;
    default: return Control::None;
  }
}

Playback::Playback(replay::Replay replay, std::filesystem::path dataRoot)
    : replay_(std::move(replay)), dataRoot_(std::move(dataRoot)) {
  times_.reserve(replay_.deltas.size() + 1);
  times_.push_back(0);
  for (float d : replay_.deltas) times_.push_back(times_.back() + double(d));
  newSession();
}

void Playback::newSession() {
  session_.reset();  // one engine at a time: the game's managers keep process-wide slots
  session_ = std::make_unique<ReplaySession>(replay_, dataRoot_);
  if (!session_->ready()) throw DataError("the replay's game could not be reached from its start");
  afterEnd_ = 0;
}

void Playback::advance(double wallSeconds) {
  if (paused_) return;
  owed_ = std::min(owed_ + std::min(wallSeconds, kLongestWallFrame) * speed(), kLongestWallFrame * speed());
  constexpr double kRounding = 1e-6;  // a frame of exactly the time owed is due
  while (!over()) {
    bool recorded = !session_->done();
    double delta = recorded ? seconds(frame() + 1) - seconds(frame()) : kEndDelta;
    if (delta > owed_ + kRounding) break;
    owed_ -= delta;
    if (recorded) {
      session_->step();
    } else {
      session_->engine().frame(kEndDelta);
      ++afterEnd_;
    }
  }
}

bool Playback::apply(Control c) {
  const double now = seconds(frame());
  auto frameAt = [this](double t) {  // the first frame at t, give or take the sums' rounding
    return std::size_t(std::lower_bound(times_.begin(), times_.end(), t - 1e-6) - times_.begin());
  };
  switch (c) {
    case Control::Pause: paused_ = !paused_; break;
    case Control::Back: seekTo(frameAt(now - kSeekSeconds)); break;
    case Control::Forward: seekTo(frameAt(now + kSeekSeconds)); break;
    case Control::Faster: speed_ = std::min(speed_ + 1, kSpeeds.size() - 1); break;
    case Control::Slower: speed_ = speed_ > 0 ? speed_ - 1 : 0; break;
    case Control::End: return false;
    case Control::None: break;
  }
  return true;
}

// A seek into the game: back past where it stands (or from the screen after it) means from the start.
void Playback::seekTo(std::size_t target) {
  target = std::min(target, frames());
  if (target < frame() || (session_->done() && target < frames())) {
    if (leaving) leaving();
    newSession();
    session_->runTo(target);
    if (arrived) arrived();
    return;
  }
  session_->runTo(target);
}

void Playback::seekToFraction(double fraction) {
  seekTo(std::size_t(std::clamp(fraction, 0.0, 1.0) * double(frames()) + 0.5));
}

}  // namespace hp::app

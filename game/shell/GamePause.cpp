/*
 * Keeps a list of named holders and freezes time while the list is not empty. hold() saves the
 * time scale and the sound setting before it changes them, and release() puts each back once no
 * holder needs it changed.
 */
#include "game/shell/GamePause.h"

#include <algorithm>

#include "engine/audio/audio_system.h"

void GamePause::hold(std::string_view owner, bool muteSound) {
  if (held(owner)) return;
  // Must come before the scale is set to 0, and for the first holder alone: a second one would
  // save 0 and the last release would leave the game frozen.
  if (owners_.empty()) resumeScale_ = engine_.time().timeScale;
  auto& audio = engine_.system<hp::AudioSystem>();
  if (muteSound && !muting()) soundWasOff_ = audio.listenerPaused();
  owners_.push_back({std::string(owner), muteSound});
  engine_.time().timeScale = 0;
  if (muteSound) audio.setListenerPaused(true);
}

void GamePause::release(std::string_view owner) {
  auto it = std::find_if(owners_.begin(), owners_.end(), [&](const Holder& h) { return h.owner == owner; });
  if (it == owners_.end()) return;
  // Copied because the erase destroys the holder, and muting() below has to judge those that
  // remain.
  const bool muted = it->mutes;
  owners_.erase(it);
  if (owners_.empty()) engine_.time().timeScale = resumeScale_;
  if (muted && !muting()) engine_.system<hp::AudioSystem>().setListenerPaused(soundWasOff_);
}

void GamePause::setTimeScale(float scale) {
  if (paused())
    resumeScale_ = scale;
  else
    engine_.time().timeScale = scale;
}

bool GamePause::held(std::string_view owner) const {
  return std::any_of(owners_.begin(), owners_.end(), [&](const Holder& h) { return h.owner == owner; });
}

bool GamePause::muting() const {
  return std::any_of(owners_.begin(), owners_.end(), [](const Holder& h) { return h.mutes; });
}

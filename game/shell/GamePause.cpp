#include "game/shell/GamePause.h"

#include <algorithm>

void GamePause::hold(std::string_view owner) {
  if (held(owner)) return;
  if (owners_.empty()) resumeScale_ = engine_.time().timeScale;
  owners_.emplace_back(owner);
  engine_.time().timeScale = 0;
}

void GamePause::release(std::string_view owner) {
  auto it = std::find(owners_.begin(), owners_.end(), owner);
  if (it == owners_.end()) return;
  owners_.erase(it);
  if (owners_.empty()) engine_.time().timeScale = resumeScale_;
}

void GamePause::setTimeScale(float scale) {
  if (paused())
    resumeScale_ = scale;
  else
    engine_.time().timeScale = scale;
}

bool GamePause::held(std::string_view owner) const {
  return std::find(owners_.begin(), owners_.end(), owner) != owners_.end();
}

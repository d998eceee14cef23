/*
 * Holds what the game services have in common: the two-step answer queue, the guarded opening of a
 * screen and the catalog lookups.
 */
#include "platform/gameservices/game_service.h"

#include <algorithm>
#include <utility>

namespace hp::gameservices {

const char* errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotSignedIn: return "NotSignedIn";
    case ErrorKind::Success: return "Success";
    case ErrorKind::AchievementSubmitFailed: return "AchievementSubmitFailed";
    case ErrorKind::AchievementAlreadySubmitted: return "AchievementAlreadySubmitted";
    case ErrorKind::ScoreSubmitFailed: return "ScoreSubmitFailed";
  }
  return "?";
}

void GameService::deliverAnswers() {
  // The waiting answers become due and the previously due ones come out to run: a callback queued
  // before pump 1 runs in pump 2. They run from a local list, so a callback may queue further
  // answers without disturbing the loop.
  auto due = std::exchange(due_, std::exchange(answers_, {}));
  for (auto& callback : due) callback();
}

void GameService::show(Screen screen) {
  if (!isSignedIn() || !presenter) return;
  // Fetching comes first, so the data is already requested when the screen opens.
  fetch(screen);
  presenter(screen);
}

const Leaderboard* GameService::findLeaderboard(std::string_view id) const {
  auto it = std::find_if(catalog_.leaderboards.begin(), catalog_.leaderboards.end(),
                         [&](const Leaderboard& l) { return l.id == id; });
  return it == catalog_.leaderboards.end() ? nullptr : &*it;
}

bool GameService::knowsAchievement(std::string_view id) const {
  return std::any_of(catalog_.achievements.begin(), catalog_.achievements.end(),
                     [&](const Achievement& a) { return a.id == id; });
}

}  // namespace hp::gameservices

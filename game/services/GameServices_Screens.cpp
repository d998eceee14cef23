/*
 * Writes the service's achievements and leaderboards into rows already laid out in the scene,
 * matching row i to catalog entry i. MY_Show() fills one panel and makes it the only active one,
 * and MY_Refresh() refills whichever is active. The panels' active state is thus the only record
 * of what is open, and UA_Close() just clears it.
 */
#include "game/services/GameServices_Screens.h"

#include <ctime>

#include "engine/core/game_object.h"
#include "game/shell/BestTimes.h"

using hp::gameservices::GameService;
using hp::gameservices::Screen;

GameServices_Screens::GameServices_Screens() { expose("UA_Close", [this] { UA_Close(); }); }

namespace {
constexpr const char* kNotYet = "\u2014";  // what a screen shows until the service's answer comes
}  // namespace

void GameServices_Screens::MY_Show(const GameService& service, Screen screen) {
  // Filled before it is activated, so the panel does not appear with the text of an earlier visit.
  if (screen == Screen::Achievements) _FillAchievements(service);
  if (screen == Screen::Leaderboards) _FillLeaderboards(service);
  go_PanelAchievements->setActive(screen == Screen::Achievements);
  go_PanelLeaderboards->setActive(screen == Screen::Leaderboards);
}

void GameServices_Screens::MY_Refresh(const GameService& service) {
  if (go_PanelAchievements->activeSelf()) _FillAchievements(service);
  if (go_PanelLeaderboards->activeSelf()) _FillLeaderboards(service);
}

void GameServices_Screens::UA_Close() {
  go_PanelAchievements->setActive(false);
  go_PanelLeaderboards->setActive(false);
}

void GameServices_Screens::_FillAchievements(const GameService& service) {
  const auto& list = service.catalog().achievements;
  const bool ready = service.ready(Screen::Achievements);
  int unlocked = 0;
  // Stops at the shorter of rows and catalog, so neither is read past its end; spare rows keep
  // what they had.
  for (std::size_t i = 0; i < achievementRows.size() && i < list.size(); ++i) {
    auto at = service.unlockedAt(list[i].id);
    unlocked += at ? 1 : 0;
    achievementRows[i].text_State->text = !ready ? kNotYet : at ? UnlockedText(*at) : "LOCKED";
    achievementRows[i].image_Badge->color = at ? color_Unlocked : color_Locked;
  }
  text_UnlockedCount->text = ready ? std::to_string(unlocked) + " of " + std::to_string(list.size()) + " unlocked" : kNotYet;
}

void GameServices_Screens::_FillLeaderboards(const GameService& service) {
  const auto& list = service.catalog().leaderboards;
  const bool ready = service.ready(Screen::Leaderboards);
  for (std::size_t i = 0; i < leaderboardRows.size() && i < list.size(); ++i) {
    auto best = service.best(list[i].id);
    auto mine = service.mine(list[i].id);
    std::string bestText = best ? "Best: " + ScoreText(list[i], best->score) : "No score yet";
    // Best and rank are asked for separately, and either may be missing. A best of 42 seconds at
    // rank 3 reads "Best: 0:42 (#3)".
    if (mine) bestText += " (#" + std::to_string(mine->rank) + ")";
    leaderboardRows[i].text_Best->text = ready ? bestText : kNotYet;
    std::string recent;
    auto latest = service.recent(list[i].id);
    // The first score brings the "Latest: " label with it, so a board with no scores leaves the
    // text empty.
    for (std::size_t k = 0; k < latest.size() && k < kRecentShown; ++k)
      recent += (k ? ", " : "Latest: ") + ScoreText(list[i], latest[k].score);
    leaderboardRows[i].text_Recent->text = service.shared() ? _TopText(list[i], service) : recent;
  }
}

std::string GameServices_Screens::_TopText(const hp::gameservices::Leaderboard& board, const GameService& service) {
  std::string text;
  // Likewise, the label comes with the first entry, and an empty board gives an empty string.
  for (const auto& e : service.top(board.id))
    text += (text.empty() ? "Top: " : ", ") + std::to_string(e.rank) + ". " + e.name + " " + ScoreText(board, e.score);
  return text;
}

std::string GameServices_Screens::UnlockedText(std::int64_t at) {
  std::time_t t = std::time_t(at);
  std::tm local{};
  // localtime_r fills the caller's own struct, where localtime would use a shared static one.
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d %b %Y", &local);
  return std::string("Unlocked ") + text;
}

std::string GameServices_Screens::ScoreText(const hp::gameservices::Leaderboard& board, std::int64_t score) {
  // TimeText() takes an int, so the range is checked before the 64-bit score is narrowed. A
  // negative time, or one of 2147483648, is written as a plain number.
  if (board.format == hp::gameservices::ScoreFormat::Time && score >= 0 && score <= INT32_MAX)
    return BestTimes::TimeText(int(score));
  return std::to_string(score);
}

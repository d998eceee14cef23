#pragma once
// The game service's two screens, drawn over every scene: the achievements, each locked or unlocked
// with its date, and the leaderboards with the player's best and, on this machine's service, the
// latest scores, or on a shared one the top players. Each opens filled from the service as it stands
// and fills again when later answers come ("—" until then); the close button (or a scene load) hides it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/gameservices/game_service.h"

class GameServices_Screens : public hp::Component {
 public:
  static constexpr std::size_t kRecentShown = 5;  // latest scores listed per leaderboard

  struct AchievementRow {
    hp::Ref<hp::ui::Text> text_State;    // "LOCKED", or when it was unlocked
    hp::Ref<hp::ui::Image> image_Badge;  // color_Unlocked or color_Locked
  };
  struct LeaderboardRow {
    hp::Ref<hp::ui::Text> text_Best;
    hp::Ref<hp::ui::Text> text_Recent;  // the latest scores, or a shared leaderboard's top
  };

  hp::Ref<hp::GameObject> go_PanelAchievements;
  hp::Ref<hp::GameObject> go_PanelLeaderboards;
  hp::Ref<hp::ui::Text> text_UnlockedCount;     // "3 of 17 unlocked"
  std::vector<AchievementRow> achievementRows;  // row i shows the catalog's achievement i
  std::vector<LeaderboardRow> leaderboardRows;  // likewise for leaderboards
  hp::ui::Color color_Unlocked;
  hp::ui::Color color_Locked;

  GameServices_Screens();

  // Fills the screen from the service and shows it, hiding the other one.
  void MY_Show(const hp::gameservices::GameService& service, hp::gameservices::Screen screen);
  // Fills the open screen again, if one is open.
  void MY_Refresh(const hp::gameservices::GameService& service);
  void UA_Close();

  // "Unlocked 12 Mar 2025", in local time.
  static std::string UnlockedText(std::int64_t at);
  // Times as minutes and seconds, like the results screen; counts as numbers.
  static std::string ScoreText(const hp::gameservices::Leaderboard& board, std::int64_t score);

 private:
  void _FillAchievements(const hp::gameservices::GameService& service);
  void _FillLeaderboards(const hp::gameservices::GameService& service);
  // "Top: 1. Teacher-1a2b 0:42, 2. ...", the shared leaderboard's first entries.
  static std::string _TopText(const hp::gameservices::Leaderboard& board, const hp::gameservices::GameService& service);
};

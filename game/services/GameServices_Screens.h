#pragma once
// The game service's two screens, drawn over every scene: the achievements, each locked or unlocked
// with its date, and the leaderboards with the player's best and latest scores. Each opens filled
// from the service as it stands; the close button (or a scene load) hides it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/gameservices/local_service.h"

class GameServices_Screens : public hp::Component {
 public:
  static constexpr std::size_t kRecentShown = 5;  // latest scores listed per leaderboard

  struct AchievementRow {
    hp::Ref<hp::ui::Text> text_State;    // "LOCKED", or when it was unlocked
    hp::Ref<hp::ui::Image> image_Badge;  // color_Unlocked or color_Locked
  };
  struct LeaderboardRow {
    hp::Ref<hp::ui::Text> text_Best;
    hp::Ref<hp::ui::Text> text_Recent;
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
  void MY_Show(const hp::gameservices::LocalService& service, hp::gameservices::Screen screen);
  void UA_Close();

  // "Unlocked 12 Mar 2025", in local time.
  static std::string UnlockedText(std::int64_t at);
  // Times as minutes and seconds, like the results screen; counts as numbers.
  static std::string ScoreText(const hp::gameservices::Leaderboard& board, std::int64_t score);

 private:
  void _FillAchievements(const hp::gameservices::LocalService& service);
  void _FillLeaderboards(const hp::gameservices::LocalService& service);
};

#pragma once
// The results screen: difficulty, this game's time and the best time for the difficulty; a won
// game that beats the best time stores it and submits it, and earns the time and win achievements.
// Its panels come in on a fixed schedule; the menu button leads back to "Menu".
#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "game/shell/BestTimes.h"

class Canvas_Finish : public hp::Component {
 public:
  static constexpr float kShowResultDelay = 2.3f;
  static constexpr float kPanelDelay = 0.7f;
  static constexpr const char* kNewBestTimeLog = "ОТПРАВИТЬ ДОСТИЖЕНИЕ В ЛИДЕРБОРД";

  hp::Ref<hp::GameObject> go_PanelMenu;
  hp::Ref<hp::GameObject> go_PanelResult;
  hp::Ref<hp::ui::Text> text_Difficulty;
  hp::Ref<hp::ui::Text> text_Time;
  hp::Ref<hp::ui::Text> text_BestTime;
  hp::Ref<hp::ui::Text> text_DifficultyInfo;

  Canvas_Finish();
  void start() override;

  void UA_Menu();
  void UA_OpenLeaderboard();
  void UA_OpenAchievements();

  // Minutes and seconds, written as the game-services screens write a time (BestTimes).
  static std::string _TimeRender(int seconds) { return BestTimes::TimeText(seconds); }

 private:
  void _ShowResult();
  void _ShowPanelResult();
  void _SendAchievements();
};

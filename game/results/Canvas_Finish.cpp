#include "game/results/Canvas_Finish.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "game/results/Finish.h"
#include "game/shell/BestTimes.h"
#include "game/shell/GameServicesCalls.h"
#include "game/shell/MultiSceneManager.h"

namespace {

using Report = void (GameServicesCalls::*)();
using WinReport = void (GameServicesCalls::*)(GameServicesCalls::Sent);
using Submit = void (GameServicesCalls::*)(long long);

struct DifficultyRow {
  const char* name;
  const char* info;
  Report timeAchievement;
  int timeLimit;  // seconds; a won game within it earns the time achievement
  Submit leaderboard;
  const char* winFlagKey;
  WinReport win;
};

constexpr DifficultyRow kRows[] = {
    {"EASY", "Difficulty is \"easy\"", &GameServicesCalls::MY_Seconds_30_Easy, 30,
     &GameServicesCalls::MY_Leaderboard_TimeEasy, "Achievements - Win Easy", &GameServicesCalls::MY_Win_Easy},
    {"NORMAL", "Difficulty is \"normal\"", &GameServicesCalls::MY_Seconds_50_Normal, 50,
     &GameServicesCalls::MY_Leaderboard_TimeNormal, "Achievements - Win Normal", &GameServicesCalls::MY_Win_Normal},
    {"HARD", "Difficulty is \"hard\"", &GameServicesCalls::MY_Seconds_60_Hard, 60,
     &GameServicesCalls::MY_Leaderboard_TimeHard, "Achievements - Win Hard", &GameServicesCalls::MY_Win_Hard},
};
constexpr const char* kWinSpeedModeKey = "Achievements - Win Speed Mode";
constexpr const char* kWinNightModeKey = "Achievements - Win Is Night Mode";

const DifficultyRow* rowOf(int difficulty) {
  return difficulty >= 0 && difficulty < int(std::size(kRows)) ? &kRows[difficulty] : nullptr;
}

// Only a won game earns the time achievement and may become the best time; a lost one shows the
// best time as it stands. Returns the best time's text ("--:--" while there is none).
std::string keepBestTime(hp::Prefs& prefs, const DifficultyRow& row, const Finish& result) {
  bool counts = result.isWin && result.timeCounter >= 0;
  if (result.isWin && !counts)
    hp::log::warning("Finish: the stored game time is negative (" + std::to_string(result.timeCounter) +
                     " s); it is not taken as a best time");
  auto* services = GameServicesCalls::Attached();
  if (counts && result.timeCounter <= row.timeLimit && services) (services->*row.timeAchievement)();
  const char* bestTimeKey = BestTimes::BestTimeKey(result.levelDifficulty);
  int best = prefs.getInt(bestTimeKey, BestTimes::kNoBestTime);
  if (counts && result.timeCounter < best) {
    prefs.setInt(bestTimeKey, result.timeCounter);
    best = result.timeCounter;
    hp::log::error(Canvas_Finish::kNewBestTimeLog);
    if (services) (services->*row.leaderboard)(best);
  }
  return best == BestTimes::kNoBestTime ? "--:--" : Canvas_Finish::_TimeRender(best);
}

// A win achievement is sent once per installation, and only counts as sent once the service has
// confirmed it: a win while signed out, or a submission that failed, leaves it for a later win.
void sendOnce(hp::Prefs& prefs, const char* flagKey, WinReport report) {
  if (prefs.hasKey(flagKey) || !GameServicesCalls::SignedIn()) return;
  (GameServicesCalls::Attached()->*report)([&prefs, flagKey] { prefs.setInt(flagKey, 1); });
}

}  // namespace

Canvas_Finish::Canvas_Finish() {
  expose("UA_Menu", [this] { UA_Menu(); });
  expose("UA_OpenLeaderboard", [this] { UA_OpenLeaderboard(); });
  expose("UA_OpenAchievements", [this] { UA_OpenAchievements(); });
  expose("_ShowResult", [this] { _ShowResult(); });
  expose("_ShowPanelResult", [this] { _ShowPanelResult(); });
  expose("_SendAchievements", [this] { _SendAchievements(); });
}

// Reads what Finish filled in, so Finish must start first (it is created first in the scene).
void Canvas_Finish::start() {
  const Finish& result = *Finish::This();
  text_Time->text = _TimeRender(result.timeCounter);
  if (const DifficultyRow* row = rowOf(result.levelDifficulty)) {
    text_Difficulty->text = row->name;
    text_DifficultyInfo->text = row->info;
    text_BestTime->text = keepBestTime(engine().prefs(), *row, result);
  }
  invoke("_ShowResult", kShowResultDelay);
}

void Canvas_Finish::_ShowResult() {
  go_PanelMenu->setActive(true);
  invoke("_ShowPanelResult", kPanelDelay);
  invoke("_SendAchievements", kPanelDelay);
}

void Canvas_Finish::_ShowPanelResult() { go_PanelResult->setActive(true); }

void Canvas_Finish::_SendAchievements() {
  const Finish& result = *Finish::This();
  if (!result.isWin) return;
  auto& prefs = engine().prefs();
  if (const DifficultyRow* row = rowOf(result.levelDifficulty)) sendOnce(prefs, row->winFlagKey, row->win);
  if (result.speedMode == 2) sendOnce(prefs, kWinSpeedModeKey, &GameServicesCalls::MY_Win_SpeedMode);
  if (MultiSceneManager::This()->GetIsNightMode())
    sendOnce(prefs, kWinNightModeKey, &GameServicesCalls::MY_Win_IsNightMode);
}

void Canvas_Finish::UA_Menu() { MultiSceneManager::This()->LoadScene("Menu"); }

void Canvas_Finish::UA_OpenLeaderboard() {
  if (auto* services = GameServicesCalls::Attached()) services->MY_OpenLeaderboard();
}

void Canvas_Finish::UA_OpenAchievements() {
  if (auto* services = GameServicesCalls::Attached()) services->MY_OpenAchivments();
}

/*
 * Reads the ended game's stored result, with its speed mode and difficulty from MultiSceneManager,
 * then shows the matching panel and sends the notebook achievement when the count has one.
 */
#include "game/results/Finish.h"

#include "engine/core/prefs.h"
#include "game/shell/GameServicesCalls.h"
#include "game/shell/MultiSceneManager.h"

void Finish::awake() {
  time().timeScale = 1;  // a speed-mode game may have left it at 2
  RegisterSingleton();
}

void Finish::start() {
  const auto& prefs = engine().prefs();
  // A result that was never stored reads as a loss in 0 seconds.
  isWin = prefs.getInt(isWinKey, 0) == 1;
  timeCounter = prefs.getInt(timeKey, 0);
  notebooksCounter = prefs.getInt(bookCountKey, 0);
  speedMode = MultiSceneManager::This()->GetSpeedMode();
  levelDifficulty = MultiSceneManager::This()->GetDifficulty();

  go_PanelWin->setActive(isWin);
  go_PanelLose->setActive(!isWin);

  if (notebooksCounter >= 2 && notebooksCounter <= 7)
    if (auto* services = GameServicesCalls::Attached()) services->MY_Notebooks(notebooksCounter);
}

#pragma once
// The results screen's reading of the game that just ended: win or loss, time, notebooks, and the
// difficulty and speed mode it was played at. Lives with the "Finish" scene (isDontDestroy false
// there), so every visit shows the new result.
#include "engine/core/object.h"
#include "game/shell/Singleton.h"

class Finish : public Singleton<Finish> {
 public:
  static constexpr const char* isWinKey = "Game Result - Is Win";
  static constexpr const char* timeKey = "Game Result - Time";
  static constexpr const char* bookCountKey = "Game Result - Book Count";

  hp::Ref<hp::GameObject> go_PanelWin;
  hp::Ref<hp::GameObject> go_PanelLose;
  bool isWin = false;
  int timeCounter = 0;      // whole seconds
  int levelDifficulty = 0;  // 0 easy, 1 normal, 2 hard
  int speedMode = 0;        // 1 normal, 2 double speed
  int notebooksCounter = 0;

  void awake() override;
  void start() override;
};

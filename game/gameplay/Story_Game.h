#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/gameplay/ExitWall.h"

// The level's holder: the walls that close the exits, the notebook sound, an object shown at start.
class Story_Game : public hp::Component {
 public:
  std::vector<hp::Ref<ExitWall>> exitWalls;  // one per exit; exit i is named "i"
  hp::Ref<hp::AudioSource> getBookAudio;
  hp::Ref<hp::GameObject> roffs;

  void start() override;

  void MY_EnableExitWalls(bool _isOn);
  // Closes one exit again. An index with no wall (a misnamed exit) is an error line, not a crash.
  void MY_LockExit(int index);
  void MY_GetBook();
};

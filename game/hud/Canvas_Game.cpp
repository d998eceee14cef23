#include "game/hud/Canvas_Game.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"

// The other steering panel is left as the scene has it.
void Canvas_Game::start() {
  startRoutine("TimerTick", TimerTick());
  auto& panel = engine().prefs().getInt("Control - Touch", 1) == 1 ? controllTouch : controllSlider;
  if (panel) panel->setActive(true);
}

void Canvas_Game::BookCount(int value) {
  _bookCount = value;
  currentBookCount->text = std::to_string(value);
}

void Canvas_Game::MY_UpdateDistance(float value) { sliderDistance->setValue(value); }

void Canvas_Game::MY_EnableSpray(bool isOn) {
  if (sprayWindow) sprayWindow->setActive(isOn);
}

// Each wait runs to the next whole second since the start rather than one second from wherever the
// last wait woke up, so the count does not fall behind by a part of a frame every second.
hp::Routine Canvas_Game::TimerTick() {
  const double startedAt = time().time;
  timeCount = 0;
  timerMinute->text = "0";
  timerSecond->text = "0";
  for (;;) {
    co_await hp::WaitSeconds{float(startedAt + timeCount + 1 - time().time)};
    ++timeCount;
    timerMinute->text = std::to_string(timeCount / 60);
    timerSecond->text = std::to_string(timeCount % 60);
  }
}

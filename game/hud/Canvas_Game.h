#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

// The game's HUD: the game clock in whole seconds, the notebook count, the teacher-student distance,
// the pick-up message screen and the spray window.
class Canvas_Game : public hp::Component {
 public:
  hp::Ref<hp::ui::Text> currentBookCount;
  hp::Ref<hp::ui::Slider> sliderDistance;  // its range must reach past the student's room distance
  hp::Ref<hp::GameObject> controllTouch;   // the drag-steering panel
  hp::Ref<hp::GameObject> controllSlider;  // the slider-steering panel
  hp::Ref<hp::ui::Text> timerMinute;
  hp::Ref<hp::ui::Text> timerSecond;
  hp::Ref<hp::GameObject> boostScreen;
  hp::Ref<hp::ui::Text> boostText;
  hp::Ref<hp::GameObject> sprayWindow;  // the soda over the screen

  int timeCount = 0;  // whole seconds of game time since the HUD started

  void start() override;

  int BookCount() const { return _bookCount; }
  void BookCount(int value);
  void MY_UpdateDistance(float value);
  void MY_EnableSpray(bool isOn);

 private:
  hp::Routine TimerTick();

  int _bookCount = 0;
};

/*
 * Turns a slider into steering: a press marks the drag, a release clears it and recentres the
 * slider.
 */
#include "game/gameplay/JoystickX.h"

void JoystickX::onPointerDown(hp::Vec2, hp::Vec2) { isDrag = true; }

void JoystickX::onPointerUp(hp::Vec2, hp::Vec2) {
  isDrag = false;
  touchSlider->setValue(0);
}

void JoystickX::SliderChangeValue() {
  if (isFloatValue) return;
  float v = touchSlider->value();
  // Any push counts in full: 0.2 becomes 1, -0.2 becomes -1.
  if (v < 0) touchSlider->setValue(-1);
  else if (v > 0) touchSlider->setValue(1);
}

float JoystickX::MY_GetDirection() { return touchSlider->value(); }

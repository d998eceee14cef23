#pragma once
#include "engine/core/object.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/slider.h"
#include "game/gameplay/IGetInput.h"

// Slider steering: held to the left or right, it turns the teacher at its full rate.
class JoystickX : public IGetInput, public hp::ui::PointerHandler {
 public:
  hp::Ref<hp::ui::Slider> touchSlider;
  bool isDrag = false;
  // false: the value snaps to -1, 0 or 1; true: any value of the slider's range passes.
  bool isFloatValue = false;

  void onPointerDown(hp::Vec2 pos, hp::Vec2 delta) override;
  void onPointerUp(hp::Vec2 pos, hp::Vec2 delta) override;
  // Bound to the slider's value-changed event.
  void SliderChangeValue();

  bool MY_IsDrag() override { return isDrag; }
  float MY_GetDirection() override;
};

#pragma once
#include "engine/core/math.h"
#include "engine/ui/pointer_handler.h"
#include "game/gameplay/IGetInput.h"

// Drag steering: the horizontal movement of a finger pressed anywhere on a full-screen panel.
class TouchPanel : public IGetInput, public hp::ui::PointerHandler {
 public:
  // A press: its current position follows the finger until the release.
  struct PointerRecord {
    hp::Vec2 position{0, 0};
  };
  // The pixels per unit of steering value.
  static constexpr float kPixelsPerTurn = 5;
  // The frame the pixel reading is measured against, so a drag turns the same at any frame rate.
  static constexpr float kReferenceFrame = 1.0f / 60;

  bool isDrag = false;

  void onPointerDown(hp::Vec2 pos, hp::Vec2 delta) override;
  void onPointerDrag(hp::Vec2 pos, hp::Vec2 delta) override;
  void onPointerUp(hp::Vec2 pos, hp::Vec2 delta) override;

  bool MY_IsDrag() override { return isDrag; }
  float MY_GetDirection() override;

 private:
  hp::Vec2 _lastPos{0, 0};
  PointerRecord pointer;
};

#include "game/gameplay/TouchPanel.h"

#include "engine/core/time.h"

void TouchPanel::onPointerDown(hp::Vec2 pos, hp::Vec2) {
  pointer.position = pos;
  isDrag = true;
  _lastPos = pos;
}

void TouchPanel::onPointerDrag(hp::Vec2 pos, hp::Vec2) { pointer.position = pos; }

void TouchPanel::onPointerUp(hp::Vec2, hp::Vec2) { isDrag = false; }

// The finger's movement since the last reading is a distance, but the director treats the value as a
// rate and multiplies it by the frame time. Scaling it by (60 Hz frame / this frame) makes the turn
// depend on the distance dragged alone; at 60 fps the factor is exactly 1.
float TouchPanel::MY_GetDirection() {
  float frame = time().unscaledDeltaTime;
  if (frame <= 0) return 0;  // a zero-length frame: keep the movement for the next reading
  hp::Vec2 p = pointer.position;
  float turn = (p.x - _lastPos.x) / kPixelsPerTurn;
  _lastPos = p;
  return turn * (kReferenceFrame / frame);
}

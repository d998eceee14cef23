/*
 * Turns anchors, pivot and offsets into a screen rect.
 */
#include "engine/ui/rect_layout.h"

namespace hp::ui {

void RectLayout::stretch(float margin) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-2 * margin, -2 * margin};
  anchoredPosition = {0, 0};
}

Rect RectLayout::place(const Rect& parent, float scale) const {
  Vec2 lo = parent.min + anchorMin * parent.size;
  Vec2 span = (anchorMax - anchorMin) * parent.size;
  Vec2 size = span + sizeDelta * scale;
  Vec2 pivotAt = lo + span * pivot + anchoredPosition * scale;
  // A 100 wide widget centred in a 400 wide parent at scale 2 is 200 wide and starts at 200 - 100
  // = 100.
  return Rect{pivotAt - size * pivot, size};
}

}  // namespace hp::ui

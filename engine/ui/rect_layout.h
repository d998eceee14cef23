#pragma once
// Where a UI object sits inside its parent's rect: the phone-UI anchor model in the UI's frame
// (x right, y down, (0, 0) the parent's top-left corner).
//
// The anchors pick two points of the parent rect; sizeDelta is added to the distance between them,
// and anchoredPosition moves the pivot away from its anchored point. Equal anchors give a fixed-size
// widget pinned to one point; anchors (0, 0)-(1, 1) with sizeDelta (0, 0) fill the parent.
// Offsets are in canvas reference pixels and scale with the canvas.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace hp::ui {

class RectLayout : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};       // fraction of the parent rect, default its centre
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};           // fraction of this rect that anchoredPosition places
  Vec2 sizeDelta{100, 100};         // reference pixels added to the anchors' span
  Vec2 anchoredPosition{0, 0};      // reference pixels from the anchored point to the pivot

  // Stretches over the whole parent with a margin (reference pixels) on every side.
  void stretch(float margin = 0);

  // This rect inside `parent` (screen pixels) at canvas scale `scale`.
  Rect place(const Rect& parent, float scale) const;
};

}  // namespace hp::ui

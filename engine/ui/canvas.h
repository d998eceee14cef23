#pragma once
// The root of a UI tree. Only a root object's canvas counts: it covers the whole screen and scales
// its children from a reference resolution, either blending between matching the screen's width and
// its height in log space so both portrait-ish and wide windows keep the layout's proportions, or
// expanding: the largest scale at which the whole reference resolution fits on the screen, so a
// layout made inside it never leaves any window, whatever its aspect (the spare room goes to the
// anchors on the longer side).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace hp::ui {

class Canvas : public Component {
 public:
  int sortOrder = 0;                     // higher draws over lower; ties go to the later root
  Vec2 referenceResolution{1920, 1080};  // the size the layout was made for [Limit: > 0]
  enum class ScreenMatch { WidthOrHeight, Expand };
  ScreenMatch screenMatch = ScreenMatch::WidthOrHeight;
  float matchWidthOrHeight = 0.5f;       // 0 follows the width, 1 the height [Limit: 0..1, clamped]

  // Screen pixels per reference pixel for a screen of this size.
  float scaleFactor(Vec2 screen) const;

  void awake() override;
};

}  // namespace hp::ui

#pragma once
// Somewhere to put a box that floats over the screens (the developer overlay) without hiding what
// the player presses.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace hp::ui {

// The top-left corner for a box of `size` on a screen of `screen` pixels, `margin` in from its edges:
// the first of the corners, then the middles of the edges, whose box misses every rect in
// `keepClear`; when each spot hides some, the one hiding the least area.
Vec2 clearSpot(Vec2 size, Vec2 screen, const std::vector<Rect>& keepClear, float margin = 12);

}  // namespace hp::ui

#pragma once
// An axis-aligned rectangle in the UI's frame: x right, y down, origin top-left.
#include "engine/core/math.h"

namespace hp::ui {

struct Rect {
  Vec2 min{0, 0};   // top-left corner
  Vec2 size{0, 0};  // width and height; an empty or negative size contains no point

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Half-open on the far edges, so two rects that share an edge never both hold a point.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

}  // namespace hp::ui

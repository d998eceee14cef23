#include "engine/ui/clear_spot.h"

#include <algorithm>
#include <limits>

namespace hp::ui {

namespace {

float overlapArea(const Rect& a, const Rect& b) {
  Vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max(), b.max());
  return hi.x > lo.x && hi.y > lo.y ? (hi.x - lo.x) * (hi.y - lo.y) : 0;
}

}  // namespace

Vec2 clearSpot(Vec2 size, Vec2 screen, const std::vector<Rect>& keepClear, float margin) {
  // Where the box's top-left corner may go, as fractions of the room the screen leaves around it.
  const Vec2 spots[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0}, {0.5f, 1}, {0, 0.5f}, {1, 0.5f}};
  const Vec2 room = glm::max(screen - size - 2 * margin, Vec2{0, 0});
  Vec2 best{margin, margin};
  float bestHidden = std::numeric_limits<float>::max();
  for (Vec2 s : spots) {
    Rect box{Vec2{margin, margin} + s * room, size};
    float hidden = 0;
    for (const Rect& r : keepClear) hidden += overlapArea(box, r);
    if (hidden < bestHidden) best = box.min, bestHidden = hidden;
    if (hidden == 0) break;
  }
  return best;
}

}  // namespace hp::ui

/*
 * Keeps a list's scroll offset between its top and the end of its lowest active row, and tells
 * whether an object sits in a row that is scrolled out of view. Rects are in screen pixels and the
 * offset in reference pixels, so distances are divided by the canvas scale before they reach
 * scrollBy, where both reveal and the wheel end up.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_layout.h"

namespace hp::ui {

namespace {

constexpr float kSlack = 0.5f;  // screen pixels of float layout a row may stick out and still show

// How far below the viewport's bottom the lowest active row ends, in reference pixels, unscrolled.
float overflow(const GameObject& view, const Rect& viewport, float scale) {
  // Starting from the viewport's own bottom keeps the result at 0 or more, so scrollBy has valid
  // clamp bounds even when the list is short or empty.
  float bottom = viewport.max().y;
  for (Transform* t : view.transform().children()) {
    const GameObject& row = t->gameObject();
    const auto* layout = row.getComponent<RectLayout>();
    if (!row.activeInHierarchy() || !layout) continue;
    bottom = std::max(bottom, layout->place(viewport, scale).max().y);
  }
  return (bottom - viewport.max().y) / scale;
}

}  // namespace

void ScrollView::scrollBy(float by, const Rect& viewport, float scale) {
  offset_ = std::clamp(offset_ + by, 0.0f, overflow(gameObject(), viewport, scale));
}

void ScrollView::reveal(const Rect& row, const Rect& viewport, float scale) {
  // The top wins for a row that is too tall, even when it already lies inside. Otherwise, with a
  // viewport of 100..500 and scale 2, a row at 480..540 scrolls by (540 - 500) / 2 = 20.
  if (row.min.y < viewport.min.y || row.size.y > viewport.size.y)
    scrollBy((row.min.y - viewport.min.y) / scale, viewport, scale);
  else if (row.max().y > viewport.max().y)
    scrollBy((row.max().y - viewport.max().y) / scale, viewport, scale);
}

bool ScrollView::shows(const Rect& row, const Rect& viewport) {
  return row.min.x >= viewport.min.x - kSlack && row.min.y >= viewport.min.y - kSlack &&
         row.max().x <= viewport.max().x + kSlack && row.max().y <= viewport.max().y + kSlack;
}

std::optional<ScrolledOut> scrolledOut(const GameObject& object, Vec2 screen) {
  for (const GameObject* row = &object; row->parent(); row = row->parent()) {
    auto* view = row->parent()->getComponent<ScrollView>();
    if (!view || !view->isActiveAndEnabled()) continue;
    auto r = placeObject(*row, screen), v = placeObject(*row->parent(), screen);
    if (r && v && !ScrollView::shows(r->rect, v->rect)) return ScrolledOut{view, r->rect, v->rect, v->scale};
  }
  return std::nullopt;
}

}  // namespace hp::ui

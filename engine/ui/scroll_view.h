#pragma once
// A list area: its object's rect is the viewport and its children are the rows, each laid out by its
// own layout inside the viewport's rect and moved up by how far the list is scrolled. A row not
// wholly inside the viewport is neither drawn nor hit, so nothing of it can be used. The wheel over
// the viewport scrolls it `step` reference pixels a notch (the UI system routes it), and the keys'
// focus moving onto a widget of a row out of view scrolls just far enough to show that row.
#include <optional>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace hp::ui {

class ScrollView : public Component {
 public:
  float step = 100;  // reference pixels a wheel notch scrolls [Limit: > 0]

  float offset() const { return offset_; }  // reference pixels scrolled down, 0 at the top
  // Scrolls by `by` reference pixels (down when positive), kept between the top and the last row's
  // bottom at the viewport's bottom; `viewport` and `scale` are where this view lies on the screen.
  void scrollBy(float by, const Rect& viewport, float scale);
  // Scrolls the least that shows `row` (screen pixels, where it lies now) wholly, or its top when it
  // is taller than the viewport.
  void reveal(const Rect& row, const Rect& viewport, float scale);
  void scrollToTop() { offset_ = 0; }

  // Whether a row placed at `row` shows in `viewport` (screen pixels).
  static bool shows(const Rect& row, const Rect& viewport);

 private:
  float offset_ = 0;
};

// The row of a scroll view that holds `object` and the view, when that row is scrolled out of view
// on a screen of this size; empty when every scroll view above the object shows it.
struct ScrolledOut {
  ScrollView* view;
  Rect row, viewport;  // screen pixels
  float scale;
};
std::optional<ScrolledOut> scrolledOut(const GameObject& object, Vec2 screen);

}  // namespace hp::ui

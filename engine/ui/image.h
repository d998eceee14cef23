#pragma once
// A sprite or a flat colour over the object's rect, optionally only partly filled (gauges, timers).
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace hp::ui {

enum class FillMethod {
  None,        // the whole rect
  Horizontal,  // from the left edge
  Vertical,    // from the bottom edge
  Radial360,   // clockwise from twelve o'clock
};

class Image : public Graphic {
 public:
  std::string sprite;  // resource name; empty paints the colour alone
  // Other pictures game code switches this image to (the next page, a toggle's other look): the front
  // end makes them with the scene, so a switch does not stall the frame it happens in.
  std::vector<std::string> spareSprites;
  FillMethod fillMethod = FillMethod::None;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a NaN is refused with an error and the amount kept.
  void setFillAmount(float amount);

  // The part of `rect` a horizontal or vertical fill shows; the whole rect for the other methods
  // (a radial fill is a pie the painter cuts from the whole rect).
  Rect filledRect(const Rect& rect) const;

 private:
  float fillAmount_ = 1;
};

}  // namespace hp::ui

/*
 * Keeps the fill amount within 0..1 and cuts the rect for straight fills.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace hp::ui {

void Image::setFillAmount(float amount) {
  // Refused ahead of the clamp, so filledRect never multiplies a size by NaN.
  if (std::isnan(amount)) {
    log::error("Image '" + gameObject().path() + "': fill amount is not a number; kept " +
               std::to_string(fillAmount_));
    return;
  }
  fillAmount_ = clamp01(amount);
}

Rect Image::filledRect(const Rect& rect) const {
  switch (fillMethod) {
    case FillMethod::Horizontal:
      return Rect{rect.min, {rect.size.x * fillAmount_, rect.size.y}};
    case FillMethod::Vertical: {
      float h = rect.size.y * fillAmount_;
      // With y down, filling from the bottom moves the top edge: top 100, height 200 and amount
      // 0.25 give top 250, height 50.
      return Rect{{rect.min.x, rect.max().y - h}, {rect.size.x, h}};
    }
    case FillMethod::None:
    case FillMethod::Radial360:
      break;
  }
  return rect;
}

}  // namespace hp::ui

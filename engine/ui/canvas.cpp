/*
 * Works out how large a canvas draws on a given screen, and asks for the UI system when a canvas
 * wakes.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace hp::ui {

float Canvas::scaleFactor(Vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  if (screenMatch == ScreenMatch::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  float match = clamp01(matchWidthOrHeight);
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  // Blending the logs gives a weighted geometric mean: ratios of 2 in width and 0.5 in height have
  // logs 1 and -1, so an even match gives scale 1, where averaging the ratios would give 1.25.
  return std::exp2(logW + (logH - logW) * match);
}

void Canvas::awake() {
  engine().system<UiSystem>();  // the system routes pointer events from the first frame on
  if (gameObject().parent())
    log::warning("Canvas on '" + gameObject().path() +
                 "' has no effect: only a root object's canvas is drawn; move it to a root object");
}

}  // namespace hp::ui

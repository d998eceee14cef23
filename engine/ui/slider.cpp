/*
 * Turns pointer positions into a value within the range and back, and keeps the fill and handle in
 * step with it. The value is written only in store, which constrains it, compares it and updates
 * the visuals; setValue adds the event on top. valueAt and positionOf both go through
 * axisFraction, so they agree for each direction.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace hp::ui {

void Slider::setRange(float min, float max) {
  // Written as a negation so that a NaN bound, which fails any comparison, is refused too.
  if (!(min <= max)) {
    log::error("Slider '" + gameObject().path() + "': range " + std::to_string(min) + ".." + std::to_string(max) +
               " is empty; kept " + std::to_string(min_) + ".." + std::to_string(max_));
    return;
  }
  min_ = min, max_ = max;
  setValue(value_);
  // setValue updates the visuals only when the value changed, but new bounds alone move them: 5
  // lies at 0.5 in 0..10 and at 0.25 in 0..20.
  updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  setValue(value_);
}

float Slider::constrain(float v) const {
  v = std::clamp(v, min_, max_);
  // Rounding can step out of a range with fractional bounds: 2.6 in 0..2.6 rounds to 3 and is
  // clamped back to 2.6.
  return wholeNumbers_ ? std::clamp(std::round(v), min_, max_) : v;
}

bool Slider::store(float v) {
  if (std::isnan(v)) {
    log::error("Slider '" + gameObject().path() + "': value is not a number; kept " + std::to_string(value_));
    return false;
  }
  v = constrain(v);
  if (v == value_) return false;
  value_ = v;
  updateVisuals();
  return true;
}

void Slider::setValueWithoutNotify(float v) { store(v); }

void Slider::setValue(float v) {
  if (!store(v) || notifying_) return;
  notifying_ = true;
  onValueChanged.invoke(value_);
  notifying_ = false;
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

void Slider::onPointerDown(Vec2 pos, Vec2 delta) {
  Selectable::onPointerDown(pos, delta);
  followPointer(pos);
}

void Slider::onPointerDrag(Vec2 pos, Vec2) { followPointer(pos); }

void Slider::followPointer(Vec2 pos) {
  if (!interactable()) return;
  auto r = engine().system<UiSystem>().rectOf(gameObject());
  // A rect without area would make valueAt divide by zero.
  if (r && r->size.x > 0 && r->size.y > 0) setValue(valueAt(*r, pos));
}

float Slider::valueAt(const Rect& rect, Vec2 pos) const {
  Vec2 t = (pos - rect.min) / rect.size;
  // For 0..10 running right to left, a press a quarter of the way from the left edge gives 1 -
  // 0.25 = 0.75, so 7.5.
  return min_ + clamp01(axisFraction(t[axis()])) * (max_ - min_);
}

Vec2 Slider::positionOf(const Rect& rect, float value) const {
  float along = max_ > min_ ? clamp01((value - min_) / (max_ - min_)) : 0;
  Vec2 t{0.5f, 0.5f};
  t[axis()] = axisFraction(along);
  return rect.min + t * rect.size;
}

int Slider::axis() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

float Slider::axisFraction(float along) const {
  // The UI frame runs left to right and top to bottom; the other two directions run against it.
  bool against = direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
  return against ? 1 - along : along;
}

void Slider::updateVisuals() {
  float t = normalizedValue();
  if (fill) fill->setFillAmount(t);
  if (handle) handle->anchorMin[axis()] = handle->anchorMax[axis()] = axisFraction(t);
}

}  // namespace hp::ui

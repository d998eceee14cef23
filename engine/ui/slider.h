#pragma once
// A value in [min, max] picked by pressing or dragging along the slider's rect. onValueChanged
// fires once per change; a change made by a listener while the event is being delivered is kept but
// not announced again, so listeners that adjust the value (snapping, say) can never recurse.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/selectable.h"

namespace hp::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  Event<float> onValueChanged;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<Image> fill;         // optional; its fill amount follows the normalised value
  Ref<RectLayout> handle;  // optional; its anchors move along the slider with the value

  float minValue() const { return min_; }  // default 0
  float maxValue() const { return max_; }  // default 1
  // Needs min <= max; otherwise refused with an error and the old range kept. Re-clamps the value.
  void setRange(float min, float max);
  bool wholeNumbers() const { return wholeNumbers_; }  // default false
  void setWholeNumbers(bool on);

  float value() const { return value_; }
  // Clamped to the range (and rounded with whole numbers); a NaN is refused with an error.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // 0 at min, 1 at max; 0 for an empty range.
  float normalizedValue() const;
  // Where along `rect` (the slider's screen rect) a value lies, and the value at a point of it.
  Vec2 positionOf(const Rect& rect, float value) const;
  float valueAt(const Rect& rect, Vec2 pos) const;

  void start() override { updateVisuals(); }  // brings fill and handle set after creation in line
  void onPointerDown(Vec2 pos, Vec2 delta) override;
  void onPointerDrag(Vec2 pos, Vec2 delta) override;

 private:
  float constrain(float v) const;
  bool store(float v);  // true when the value changed
  void followPointer(Vec2 pos);
  int axis() const;  // 0 for x, 1 for y
  // Maps a fraction along the slider's direction to a fraction of its rect on its axis; its own inverse.
  float axisFraction(float along) const;
  void updateVisuals();

  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  bool notifying_ = false;
};

}  // namespace hp::ui

#pragma once
// An on/off switch flipped by a click. onValueChanged fires once per change; a change made by a
// listener while the event is being delivered is kept but not announced again, so listeners that
// set the value themselves can never recurse.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace hp::ui {

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> checkmark;  // optional; shown while on

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void start() override { setIsOnWithoutNotify(isOn_); }  // brings a checkmark set after creation in line
  void onPointerClick() override;

 private:
  bool isOn_ = true;
  bool notifying_ = false;
};

}  // namespace hp::ui

/*
 * Stores the state and updates the checkmark before telling listeners, so they find both in line
 * with the new value.
 */
#include "engine/ui/toggle.h"

namespace hp::ui {

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (checkmark) checkmark->setEnabled(on);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  if (notifying_) return;
  notifying_ = true;
  onValueChanged.invoke(on);
  notifying_ = false;
}

void Toggle::onPointerClick() {
  if (interactable()) setIsOn(!isOn_);
}

}  // namespace hp::ui

/*
 * Keeps the pressed state in step with pointer presses and with input being switched off.
 */
#include "engine/ui/selectable.h"

namespace hp::ui {

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
}

void Selectable::onPointerDown(Vec2, Vec2) { pressed_ = interactable_; }

void Selectable::onPointerUp(Vec2, Vec2) { pressed_ = false; }

}  // namespace hp::ui

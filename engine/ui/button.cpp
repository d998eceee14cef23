/*
 * Turns a delivered click into onClick, dropping it while the button is not interactable.
 */
#include "engine/ui/button.h"

namespace hp::ui {

void Button::onPointerClick() {
  if (interactable()) onClick.invoke();
}

}  // namespace hp::ui

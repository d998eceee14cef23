#pragma once
// Fires onClick when a press and its release both land on it while it is interactable.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace hp::ui {

class Button : public Selectable {
 public:
  Event<> onClick;

  void onPointerClick() override;
};

}  // namespace hp::ui

#pragma once
// The shared part of the widgets the player presses: whether they take input, and whether they are
// held down right now (for the painter's pressed look).
#include "engine/core/component.h"
#include "engine/ui/pointer_handler.h"

namespace hp::ui {

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable() const { return interactable_; }
  // Turning input off also lets go of a press in progress.
  void setInteractable(bool on);
  bool pressed() const { return pressed_; }
  // Which widget has the keys' focus when its screen opens: the highest (see key_focus.h). A back
  // or close button sits below the rest, so a screen never opens on its way out.
  int focusPriority = 0;

  void onPointerDown(Vec2 pos, Vec2 delta) override;
  void onPointerUp(Vec2 pos, Vec2 delta) override;
  void onDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace hp::ui

#pragma once
// Moving through a screen with the keys (a gamepad arrives as the same keys). The screen's widgets
// are those a click could reach now: shown, interactable, their centre on screen and not covered,
// so a window that shades what is behind it keeps the focus inside itself. Tab and Shift+Tab go to
// the next and previous one in reading order (rows top to bottom, each left to right), the arrows
// to the nearest one that way, Return and Space click the focused widget, and Left and Right move a
// focused slider by a tenth of its range. The pointer never moves the focus.
//
// When a widget can be reached that could not the frame before (a screen or a window opened, or the
// one over the screen closed) or the focused one can no longer be reached, the focus goes to the
// screen's first widget: the one with the highest focusPriority, reading order breaking ties.
//
// A game's own controls (under GameControls) are never that first widget: in play nothing has the
// focus until Tab brings it to one of them, and while one has it Space and the arrows stay the
// game's (stepping, steering); Tab moves on and Return presses it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"

namespace hp {
class Engine;
}

namespace hp::ui {

class UiSystem;

// Marks the widgets under it as a game's controls (see above).
class GameControls : public Component {};

class KeyFocus {
 public:
  // The focused widget's object, or null when the screen has none.
  GameObject* focused() const;
  // Once a frame, after the game's updates took the keys they give a meaning of their own.
  void update(Engine& engine, UiSystem& ui);

  struct Spot {
    Selectable* widget;
    Rect rect;  // screen pixels
    bool gameControl;
  };

 private:
  static std::vector<Spot> usable(Engine& engine, UiSystem& ui);
  static void readingOrder(std::vector<Spot>& spots);
  // `at` is the focused widget's place in `spots`, or spots.size() when none has the focus.
  void keys(Engine& engine, UiSystem& ui, const std::vector<Spot>& spots, std::size_t at);

  Ref<Selectable> focused_;
  std::vector<Ref<Selectable>> usableBefore_;
};

}  // namespace hp::ui

#pragma once
// Moving through a screen with the keys (a gamepad arrives as the same keys). The screen's widgets
// are those a click could reach now: shown, interactable, their centre on screen and not covered,
// so a window that shades what is behind it keeps the focus inside itself. Tab and Shift+Tab go to
// the next and previous one in reading order (rows top to bottom, each left to right), the arrows
// to the nearest one that way, Return and Space click the focused widget, and Left and Right move a
// focused slider by a tenth of its range. The pointer never moves the focus.
//
// When a widget can be reached that could not at the last look (a screen or a window opened, or the
// one over the screen closed) or the focused one can no longer be reached, the focus goes to the
// screen's first widget: the one with the highest focusPriority, reading order breaking ties.
//
// A widget scrolled out of its list's view counts when the list's viewport could be clicked: the
// arrows and Tab reach it where it would lie, and the list scrolls to show it (scroll_view.h).
//
// A game's own controls (under GameControls) are never that first widget: in play nothing has the
// focus until Tab brings it to one of them, and while one has it Space and the arrows stay the
// game's (stepping, steering); Tab moves on and Return presses it.
#include <cstdint>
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
  // The focused widget's object, or null when the screen has none; brought up to date first.
  GameObject* focused(Engine& engine, UiSystem& ui);
  // Once a frame, after the game's updates took the keys they give a meaning of their own. Only a
  // frame with a key the focus answers to, or one that asks where the focus is (the ring, the
  // channel), looks at the screen: a frame without either (all of self-play) costs nothing.
  void update(Engine& engine, UiSystem& ui);

  struct Spot {
    Selectable* widget;
    Rect rect;  // screen pixels
    bool gameControl;
    bool scrolledOut;  // in a row a scroll view has out of view: not drawn, but the keys may go there
  };
  // Every shown, interactable widget of the shown canvases wherever it lies, covered or not, also
  // those scrolled out of view, in tree order.
  static std::vector<Spot> shown(Engine& engine, UiSystem& ui);

 private:
  // The screen's widgets in reading order, the focus moved where the screen changed since the last
  // look (at most one look a frame); `at` is set to the focused one's place.
  const std::vector<Spot>& look(Engine& engine, UiSystem& ui, std::size_t& at);
  static std::vector<Spot> usable(Engine& engine, UiSystem& ui);
  static void readingOrder(std::vector<Spot>& spots);
  // `at` is the focused widget's place in `spots`, or spots.size() when none has the focus.
  void keys(Engine& engine, UiSystem& ui, const std::vector<Spot>& spots, std::size_t at);
  // Scrolls the list that has the focused widget out of view to show it.
  void reveal(UiSystem& ui);

  Ref<Selectable> focused_;
  std::vector<Ref<Selectable>> usableBefore_;
  std::vector<Spot> spots_;
  std::int64_t lookedAt_ = -1;  // the frame of the last look
};

}  // namespace hp::ui

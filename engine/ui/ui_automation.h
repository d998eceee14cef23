#pragma once
// Driving the UI as a player would, for headless tests and the automation channel. Each action
// checks that the widget at `path` is there, shown, under a canvas and not covered, then queues
// pointer events at it through engine.input(): they go through the real hit test in the next frame.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace hp {
class Engine;
}

namespace hp::ui {

struct UiResult {
  bool ok = false;
  std::string reason;  // why not, in one line, when !ok
  explicit operator bool() const { return ok; }
};

// A press and release at the centre of the object (a button, a toggle, anything that takes clicks).
UiResult click(Engine& engine, std::string_view path);
// Clicks the toggle when it is not already `on`.
UiResult setToggle(Engine& engine, std::string_view path, bool on);
// A press and release at the point of the slider that stands for `value` (within its range).
UiResult setSlider(Engine& engine, std::string_view path, float value);

// A turn of the wheel by `notches` (up positive) over the centre of the object, which must be the
// part of the screen the player sees there.
UiResult wheel(Engine& engine, std::string_view path, float notches);

// A drag as a finger makes it: a press at the centre of the object, `steps` moves covering `delta`
// pixels, and a release where it ended, each in a frame of its own. Steering reads the held pointer
// once a frame, so a whole drag inside one frame would be over before anything steered.
class Drag {
 public:
  // Checks the object as a click does; queues nothing.
  Drag(Engine& engine, std::string_view path, Vec2 delta, int steps = 4);
  // Why the object cannot be dragged, when it cannot.
  const UiResult& check() const { return check_; }
  // Queues the next event (the press, a move, ..., the release) for the next frame; false when none
  // is left (at once when the check failed).
  bool next();

 private:
  Engine& engine_;
  UiResult check_;
  Vec2 from_{0, 0}, delta_;
  int steps_, queued_ = 0;
};

// What the automation channel reports about one object; fields the object has no widget for stay empty.
struct WidgetState {
  std::string path;
  bool found = false;
  bool active = false;               // active in the hierarchy
  std::optional<std::string> text;   // its own text, else the first one among its children
  std::optional<bool> interactable;  // buttons, toggles, sliders
  std::optional<bool> isOn;          // toggles
  std::optional<float> value;        // sliders
  std::optional<float> fill;         // images with a fill method
  std::optional<std::string> focused;  // the path of the widget with the keys' focus, when it is this one or below it
};
WidgetState inspect(Engine& engine, std::string_view path);

// A widget the player can use now, and where it lies in window pixels (all of it, also a part
// outside the window).
struct WidgetPlace {
  std::string path;
  Rect rect;
};
// The shown, interactable widgets that nothing else covers, in tree order: the centre of the part of
// each inside the window takes a press there. One wholly outside the window counts too: a player
// who could see it could use it, so a layout that puts it there is wrong.
std::vector<WidgetPlace> usableWidgets(Engine& engine);

}  // namespace hp::ui

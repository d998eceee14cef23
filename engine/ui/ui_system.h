#pragma once
// Screen size, layout queries, the painter's draw list and pointer routing for the UI.
//
// Each frame, beginFrame hands this frame's pointer events to the UI. A press goes to the top-most
// raycast target under the pointer (see draw_list.h for what is on top) and belongs to the UI until
// its release, even when nothing on that target handles it. A wheel turn scrolls the scroll view
// under the pointer (scroll_view.h). Presses that begin on no raycast target,
// and hovering outside the UI, are left to the game in unhandledPointerEvents(). After the updates
// the keys move the focus and click the focused widget (key_focus.h).
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/key_focus.h"

namespace hp::ui {

class UiSystem : public System {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}

  Vec2 screenSize() const { return screen_; }  // default 1280 x 720
  // Pixels of the game view; a size that is not positive is refused with an error and the old one kept.
  void setScreenSize(int width, int height);

  // Screen rect of an object under a root canvas; empty otherwise.
  std::optional<Rect> rectOf(const GameObject& object) const;
  // The visible graphics (not fully transparent) in painting order.
  std::vector<DrawItem> drawList() const;

  struct Hit {
    Graphic* graphic = nullptr;     // the top-most raycast target under the point, or null
    GameObject* receiver = nullptr;  // the object whose handlers take a press there, or null
  };
  Hit hitTest(Vec2 pos) const;

  // The pointer is over a raycast target, or holds a press that began on one.
  bool pointerOverUi() const;
  // This frame's pointer events that no UI element took, in order.
  const std::vector<PointerEvent>& unhandledPointerEvents() const { return unhandled_; }

  // The widget the keys act on, for the focus ring and the automation channel; null when none.
  GameObject* focused() { return focus_.focused(engine_, *this); }
  // Where the focus ring goes: the focused widget's rect; none while a list has it scrolled out of view.
  std::optional<Rect> focusRing();
  // A click on the object's handlers, as a pointer's press and release on it would end.
  void activate(GameObject& object);

  void beginFrame() override;
  void afterUpdate(float) override { focus_.update(engine_, *this); }

 private:
  enum class Gesture { None, Ui, Game };
  void route(const PointerEvent& e);
  void scroll(const WheelEvent& e);
  void press(Vec2 pos, const Hit& hit);
  void release(Vec2 pos, Vec2 delta, bool mayClick);
  template <class Fn>
  void deliver(GameObject* target, Fn fn);

  Engine& engine_;
  Vec2 screen_{1280, 720};
  Gesture gesture_ = Gesture::None;
  Ref<GameObject> pressed_;  // receiver of the press in progress
  Vec2 lastPos_{0, 0};
  std::vector<PointerEvent> unhandled_;
  KeyFocus focus_;
};

}  // namespace hp::ui

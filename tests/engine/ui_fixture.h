#pragma once
// A headless engine with a UI at the reference resolution (1 screen pixel = 1 reference pixel),
// and builders for canvases and widgets placed by their top-left corner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_fixture.h"

namespace hp::test {

inline void placeAt(ui::RectLayout& l, Vec2 topLeft, Vec2 size) {
  l.anchorMin = l.anchorMax = l.pivot = {0, 0};
  l.anchoredPosition = topLeft;
  l.sizeDelta = size;
}

struct UiWorld {
  UiWorld() { ui.setScreenSize(1920, 1080); }

  GameObject& canvas(std::string name, int sortOrder = 0) {
    GameObject& g = e->createObject(std::move(name));
    g.addComponent<ui::Canvas>().sortOrder = sortOrder;
    return g;
  }
  // An object with a layout and an image (a raycast target), at `topLeft` with `size` inside its parent.
  GameObject& box(GameObject& parent, std::string name, Vec2 topLeft, Vec2 size) {
    GameObject& g = e->createObject(std::move(name), &parent);
    placeAt(g.addComponent<ui::RectLayout>(), topLeft, size);
    g.addComponent<ui::Image>();
    return g;
  }
  template <class T>
  T& widget(GameObject& parent, std::string name, Vec2 topLeft, Vec2 size) {
    return box(parent, std::move(name), topLeft, size).template addComponent<T>();
  }
  // Queues the events and runs the frame that delivers them.
  void send(std::initializer_list<PointerEvent> events) {
    for (auto& ev : events) e->input().pointer(ev);
    e->frame(1.0f / 60);
  }
  void tap(Vec2 at) { send({{PointerPhase::Down, at}, {PointerPhase::Up, at}}); }
  // A key pressed in one frame and let go in the next.
  void tap(Key k) {
    e->input().pressKey(k);
    e->frame(1.0f / 60);
    e->input().releaseKey(k);
    e->frame(1.0f / 60);
  }
  // The name of the widget with the keys' focus, or "nothing".
  std::string focused() {
    GameObject* f = ui.focused();
    return f ? f->name() : "nothing";
  }

  std::unique_ptr<Engine> e = makeEngine();
  ui::UiSystem& ui = e->system<ui::UiSystem>();
};

class UiFixture : public ::testing::Test, public UiWorld {};

}  // namespace hp::test

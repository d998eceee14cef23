// Driving the UI by object path, as the tests of the game and the automation channel do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_automation.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::GameObject;
using hp::Vec2;
using hp::test::UiFixture;
namespace ui = hp::ui;

// Adds up the movement carried by drag and release events alike, so moved is the whole path of the
// finger. Only drag events count towards drags.
class DragSum : public hp::Component, public ui::PointerHandler {
 public:
  void onPointerDrag(Vec2, Vec2 d) override { moved += d, ++drags; }
  void onPointerUp(Vec2, Vec2 d) override { moved += d, released = true; }
  Vec2 moved{0, 0};
  int drags = 0;
  bool released = false;
};

// A menu with a button, a toggle and a slider. It is kept apart from the gtest fixture so that the
// refusal test can build a fresh one for every case.
struct MenuWorld : hp::test::UiWorld {
  MenuWorld() {
    auto& play = widget<ui::Button>(menu, "Play", {0, 0}, {200, 100});
    play.onClick.subscribe([this] { ++clicks; });
    e->createObject("Label", &play.gameObject()).addComponent<ui::Text>().text = "Play";
    widget<ui::Toggle>(menu, "Night", {300, 0}, {100, 100});
    widget<ui::Slider>(menu, "Sensitivity", {0, 200}, {400, 40}).setRange(0, 200);
  }
  void frame() { e->frame(1.0f / 60); }

  // This initializer runs before the constructor body, which already places widgets under menu.
  GameObject& menu = canvas("Canvas_Menu");
  int clicks = 0;
};

class Automation : public ::testing::Test, public MenuWorld {};

TEST_F(Automation, ClickSetToggleAndSetSliderGoThroughTheHitTest) {
  // A true result means the action was accepted. The button hears of it when the next frame
  // handles the pointer, so clicks is read only after frame().
  ASSERT_TRUE(ui::click(*e, "Canvas_Menu/Play"));
  frame();
  EXPECT_EQ(clicks, 1);

  ASSERT_TRUE(ui::setToggle(*e, "Canvas_Menu/Night", false));
  frame();
  ASSERT_TRUE(ui::setToggle(*e, "Canvas_Menu/Night", false));  // already off: no click
  frame();
  EXPECT_EQ(ui::inspect(*e, "Canvas_Menu/Night").isOn, false);

  // One value inside the range and both of its ends. The slider gets there through the pointer, so
  // the result is compared with a small tolerance.
  for (float v : {70.0f, 0.0f, 200.0f}) {
    ASSERT_TRUE(ui::setSlider(*e, "Canvas_Menu/Sensitivity", v));
    frame();
    EXPECT_NEAR(*ui::inspect(*e, "Canvas_Menu/Sensitivity").value, v, 1e-3f);
  }
}

// One event a frame: the handler is held through every move and lets go in the last frame only.
TEST_F(Automation, ADragDeliversTheWholeMovementOneEventAFrame) {
  auto& panel = box(menu, "TouchPanel", {0, 300}, {1920, 780});
  // A fully transparent image still catches the pointer, so an invisible panel can be dragged.
  panel.getComponent<ui::Image>()->color = ui::colors::clear;
  auto& sum = panel.addComponent<DragSum>();
  ui::Drag finger(*e, "Canvas_Menu/TouchPanel", {120, -30}, 3);
  ASSERT_TRUE(finger.check()) << finger.check().reason;
  std::vector<std::pair<int, bool>> seen;  // (moves, released) after each frame
  // Each next() that returns true has queued one event for the coming frame. Three steps take five
  // frames: the press, three moves and the release.
  while (finger.next()) {
    frame();
    EXPECT_EQ(e->input().pointerEvents().size(), 1u);
    seen.emplace_back(sum.drags, sum.released);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}, {3, false}, {3, true}}));
  // The sum includes the release's own movement, so a release that repeated the last step would
  // overshoot 120.
  EXPECT_NEAR(sum.moved.x, 120, 1e-3f);
  EXPECT_NEAR(sum.moved.y, -30, 1e-3f);
  // A finished drag stays finished: asking again returns false and does not start over.
  EXPECT_FALSE(finger.next());
}

TEST(AutomationRefusals, EachSaysWhyAndQueuesNothing) {
  using Act = std::function<ui::UiResult(MenuWorld&)>;
  // Each act prepares its world, tries one action and returns the result, whose reason must match
  // the text exactly, object paths included.
  struct Case {
    const char* name;
    Act act;
    const char* reason;
  } cases[] = {
      {"missing", [](MenuWorld& w) { return ui::click(*w.e, "Canvas_Menu/Nope"); },
       "no object at 'Canvas_Menu/Nope'"},
      {"inactive",
       [](MenuWorld& w) {
         w.e->find("Canvas_Menu/Play")->setActive(false);
         return ui::click(*w.e, "Canvas_Menu/Play");
       },
       "'Canvas_Menu/Play' is inactive"},
      {"covered",
       [](MenuWorld& w) {
         // Created last under the same canvas, the popup lies over the button, and the refusal
         // names it as the object in the way.
         w.box(w.menu, "Popup", {0, 0}, {1920, 1080});
         return ui::click(*w.e, "Canvas_Menu/Play");
       },
       "'Canvas_Menu/Play' is covered by 'Canvas_Menu/Popup'"},
      {"not interactable",
       [](MenuWorld& w) {
         w.e->find("Canvas_Menu/Play")->getComponent<ui::Button>()->setInteractable(false);
         return ui::click(*w.e, "Canvas_Menu/Play");
       },
       "'Canvas_Menu/Play' is not interactable"},
      {"no raycast target",
       [](MenuWorld& w) {
         auto* g = w.e->find("Canvas_Menu/Play");
         // Both the button's image and its label must stop catching the pointer. With either left
         // on, a press could still land within the button.
         g->getComponent<ui::Image>()->raycastTarget = false;
         g->find("Label")->getComponent<ui::Text>()->raycastTarget = false;
         return ui::click(*w.e, "Canvas_Menu/Play");
       },
       "'Canvas_Menu/Play' has no raycast target to catch the pointer"},
      {"takes no input", [](MenuWorld& w) { return ui::Drag(*w.e, "Canvas_Menu/Play/Label", {5, 0}).check(); },
       "'Canvas_Menu/Play/Label' takes no pointer input"},
      {"not under a canvas",
       [](MenuWorld& w) {
         w.e->createObject("Loose");
         return ui::click(*w.e, "Loose");
       },
       "'Loose' is not under an active root canvas"},
      {"off screen",
       [](MenuWorld& w) {
         // At x = 3000 the toggle lies wholly beyond the right edge, so no point of it can be
         // pressed.
         hp::test::placeAt(*w.e->find("Canvas_Menu/Night")->getComponent<ui::RectLayout>(), {3000, 0}, {100, 100});
         return ui::setToggle(*w.e, "Canvas_Menu/Night", false);
       },
       "'Canvas_Menu/Night' is off screen or has no area"},
      {"not a toggle", [](MenuWorld& w) { return ui::setToggle(*w.e, "Canvas_Menu/Play", true); },
       "'Canvas_Menu/Play' has no toggle"},
      {"not a slider", [](MenuWorld& w) { return ui::setSlider(*w.e, "Canvas_Menu/Night", 1); },
       "'Canvas_Menu/Night' has no slider"},
      {"value out of range", [](MenuWorld& w) { return ui::setSlider(*w.e, "Canvas_Menu/Sensitivity", 250); },
       "value 250.000000 is outside 'Canvas_Menu/Sensitivity''s range 0.000000..200.000000"},
      {"a drag without steps", [](MenuWorld& w) { return ui::Drag(*w.e, "Canvas_Menu/Play", {1, 1}, 0).check(); },
       "a drag needs at least one step, got 0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases deactivate, cover and move widgets, so each gets its own world and cannot affect the
    // next.
    MenuWorld w;
    ui::UiResult r = c.act(w);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, c.reason);
    // Runs a frame before looking, so that an event queued in spite of the refusal would show up
    // as a pointer event or a click.
    w.frame();
    EXPECT_TRUE(w.e->input().pointerEvents().empty());
    EXPECT_EQ(w.clicks, 0);
  }
}

TEST_F(Automation, InspectReportsWhatEachWidgetHas) {
  auto& gauge = *box(menu, "Gauge", {0, 400}, {100, 10}).getComponent<ui::Image>();
  gauge.fillMethod = ui::FillMethod::Horizontal;
  gauge.setFillAmount(0.4f);
  // Sets the value directly and not through the pointer, which is why it can be compared exactly
  // further down.
  e->find("Canvas_Menu/Sensitivity")->getComponent<ui::Slider>()->setValue(70);

  auto play = ui::inspect(*e, "Canvas_Menu/Play");
  EXPECT_TRUE(play.found);
  EXPECT_TRUE(play.active);
  EXPECT_EQ(play.text, "Play");
  EXPECT_EQ(play.interactable, true);
  // These are optionals, so the test is whether they hold a value at all: an isOn holding false
  // would still count as present. A button has no toggle state, slider value or fill to report.
  EXPECT_FALSE(play.isOn || play.value || play.fill);
  EXPECT_EQ(ui::inspect(*e, "Canvas_Menu/Night").isOn, true);
  EXPECT_EQ(ui::inspect(*e, "Canvas_Menu/Sensitivity").value, 70.0f);
  EXPECT_EQ(ui::inspect(*e, "Canvas_Menu/Gauge").fill, 0.4f);

  // Only the canvas is switched off. Play must still be found, yet report itself inactive because
  // of its parent.
  menu.setActive(false);
  EXPECT_FALSE(ui::inspect(*e, "Canvas_Menu/Play").active);
  auto missing = ui::inspect(*e, "Canvas_Menu/Nope");
  EXPECT_FALSE(missing.found);
  // The path asked for is returned even when nothing was found, so a caller can say what was
  // missing.
  EXPECT_EQ(missing.path, "Canvas_Menu/Nope");
}

}  // namespace

// What is on top: the painter's order and the hit test that follows it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::GameObject;
using hp::Vec2;
using hp::test::UiFixture;
namespace ui = hp::ui;

// Gives "" when no graphic is hit, so a miss can be compared like any other name.
std::string hitName(const ui::UiSystem& s, Vec2 at) {
  auto hit = s.hitTest(at);
  return hit.graphic ? hit.graphic->gameObject().name() : "";
}

// Keeps the order of the list, which is back to front: the last name is the one painted on top.
std::vector<std::string> drawnNames(const ui::UiSystem& s) {
  std::vector<std::string> out;
  for (auto& d : s.drawList()) out.push_back(d.graphic->gameObject().name());
  return out;
}

// At (60, 60) all three boxes overlap. Front wins because it is a later sibling of Back, and that
// puts it above Back's child too. At (10, 10) Front is not there yet, as it starts at 50, so the
// child beats its parent.
TEST_F(UiFixture, LaterSiblingsAndChildrenAreOnTop) {
  auto& root = canvas("Canvas");
  auto& back = box(root, "Back", {0, 0}, {400, 400});
  box(back, "BackChild", {0, 0}, {100, 100});
  box(root, "Front", {50, 50}, {100, 100});
  EXPECT_EQ(drawnNames(ui), (std::vector<std::string>{"Back", "BackChild", "Front"}));
  EXPECT_EQ(hitName(ui, {10, 10}), "BackChild");
  EXPECT_EQ(hitName(ui, {60, 60}), "Front");
  EXPECT_EQ(hitName(ui, {300, 300}), "Back");
  EXPECT_EQ(hitName(ui, {500, 500}), "");
}

// Each case changes the top image; the hit then falls through to the one below, or stays.
TEST_F(UiFixture, HitTestSkipsWhatCannotCatchThePointer) {
  struct Case {
    const char* name;
    std::function<void(GameObject& top, GameObject& topParent)> change;
    const char* expectedHit;
  } cases[] = {
      {"nothing changed", [](GameObject&, GameObject&) {}, "Top"},
      {"object inactive", [](GameObject& t, GameObject&) { t.setActive(false); }, "Bottom"},
      {"parent inactive", [](GameObject&, GameObject& p) { p.setActive(false); }, "Bottom"},
      {"image disabled", [](GameObject& t, GameObject&) { t.getComponent<ui::Image>()->setEnabled(false); }, "Bottom"},
      {"not a raycast target", [](GameObject& t, GameObject&) { t.getComponent<ui::Image>()->raycastTarget = false; },
       "Bottom"},
      {"fully transparent still catches",
       [](GameObject& t, GameObject&) { t.getComponent<ui::Image>()->color = ui::colors::clear; }, "Top"},
  };
  // The hit test runs straight after the change with no frame between, so a change has to count at
  // once.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& root = canvas("Canvas");
    box(root, "Bottom", {0, 0}, {200, 200});
    // The holder has no layout and so takes the canvas's rect. Top therefore lies exactly over
    // Bottom, and one point tests both.
    auto& parent = e->createObject("Holder", &root);
    auto& top = box(parent, "Top", {0, 0}, {200, 200});
    c.change(top, parent);
    EXPECT_EQ(hitName(ui, {100, 100}), c.expectedHit);
    // Every case builds boxes of the same names, so the canvas goes before the next case builds
    // its own.
    e->destroy(root);
  }
}

// High is created first yet drawn last, because the sort order counts before creation; Low and
// LowLater tie at 0 and keep the order they were made in. The boxes shrink from 300 to 200 to 100,
// so each point moves one canvas down the stack.
TEST_F(UiFixture, CanvasesStackBySortOrderThenByCreation) {
  auto& high = canvas("High", 10);
  auto& low = canvas("Low", 0);
  auto& tie = canvas("LowLater", 0);
  box(high, "H", {0, 0}, {100, 100});
  box(low, "L", {0, 0}, {300, 300});
  box(tie, "T", {0, 0}, {200, 200});
  EXPECT_EQ(drawnNames(ui), (std::vector<std::string>{"L", "T", "H"}));
  EXPECT_EQ(hitName(ui, {50, 50}), "H");
  EXPECT_EQ(hitName(ui, {150, 150}), "T");
  EXPECT_EQ(hitName(ui, {250, 250}), "L");
  // The field is written directly and read by the next hit test, without a frame. At -1 High falls
  // below both others, which leaves T on top at (50, 50).
  high.getComponent<ui::Canvas>()->sortOrder = -1;
  EXPECT_EQ(hitName(ui, {50, 50}), "T");
}

TEST_F(UiFixture, APersistentCanvasWithAHighSortOrderStaysOnTopOfEveryScene) {
  // The builder runs when its scene is loaded, after this lambda has returned, hence the capture
  // of `name` by value.
  auto makeScene = [this](const char* name) {
    e->scenes().add(name, [this, name](hp::Engine&) {
      box(canvas(std::string("Canvas_") + name, 0), std::string("Cover_") + name, {0, 0}, {1920, 1080});
    });
  };
  makeScene("A");
  makeScene("B");
  ASSERT_TRUE(e->loadFirstScene("A"));
  auto& overlay = canvas("Overlay", 1000);
  e->dontDestroyOnLoad(overlay);
  box(overlay, "Notice", {0, 0}, {100, 100});
  EXPECT_EQ(hitName(ui, {50, 50}), "Notice");
  ASSERT_TRUE(e->scenes().loadScene("B"));
  e->frame(1.0f / 60);
  // Both points lie on B's cover, which fills the screen at sort order 0. Inside the notice the
  // overlay's 1000 wins; (500, 500) is outside it and shows that B has really replaced A.
  EXPECT_EQ(hitName(ui, {50, 50}), "Notice");
  EXPECT_EQ(hitName(ui, {500, 500}), "Cover_B");
}

// A hit has two answers: the graphic on top, and the receiver, found by climbing from that graphic
// to an object that handles pointers.
TEST_F(UiFixture, ThePressGoesToTheNearestObjectWithAHandler) {
  auto& root = canvas("Canvas");
  auto& button = box(root, "Button", {0, 0}, {200, 100});
  button.addComponent<ui::Button>();
  // Without a layout the label takes the button's whole rect, so its text covers the button
  // everywhere.
  auto& label = e->createObject("Label", &button);
  label.addComponent<ui::Text>().text = "Play";
  auto& plain = box(root, "Backdrop", {300, 0}, {200, 100});  // blocks, handles nothing

  auto hit = ui.hitTest({50, 50});
  EXPECT_EQ(hit.graphic->gameObject().name(), "Label");
  EXPECT_EQ(hit.receiver, &button);
  // Neither the backdrop nor its canvas has a handler, so the receiver is null although a graphic
  // was hit.
  hit = ui.hitTest({350, 50});
  EXPECT_EQ(hit.graphic->gameObject().name(), plain.name());
  EXPECT_EQ(hit.receiver, nullptr);
}

TEST_F(UiFixture, DrawListCarriesKindRectAndScaleAndLeavesOutTransparentGraphics) {
  // 1280x720 against the 1920x1080 reference gives a scale of 2/3, so a rect or font size left in
  // reference pixels would show up below.
  ui.setScreenSize(1280, 720);
  auto& root = canvas("Canvas");
  auto& panel = box(root, "Panel", {0, 0}, {300, 150});
  auto& label = e->createObject("Label", &panel);
  auto& text = label.addComponent<ui::Text>();
  text.fontSize = 48;
  // Covers everything, yet must be missing from the list: only the panel and its label are
  // counted.
  box(root, "DragPanel", {0, 0}, {1920, 1080}).getComponent<ui::Image>()->color = ui::colors::clear;

  auto items = ui.drawList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].image, panel.getComponent<ui::Image>());
  EXPECT_EQ(items[0].text, nullptr);
  EXPECT_EQ(items[1].text, &text);
  // The label has the panel's rect, 300 * 2/3 = 200 wide. The font size stays in reference pixels
  // and the item carries the scale for it: 48 * 2/3 = 32.
  EXPECT_NEAR(items[1].rect.size.x, 200, 1e-3f);
  EXPECT_NEAR(items[1].scale * text.fontSize, 32, 1e-3f);
  EXPECT_EQ(items[1].canvas, root.getComponent<ui::Canvas>());
}

}  // namespace

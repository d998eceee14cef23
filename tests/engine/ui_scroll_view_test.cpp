// A scroll view: the wheel over it scrolls its rows, kept between the top and the last row; a row
// out of its viewport is not drawn, takes no press and is not among the usable widgets; and the keys'
// focus going onto such a row scrolls it into view, row by row with the arrows.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_automation.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::GameObject;
using hp::Key;
namespace ui = hp::ui;

// Ten rows of 100 px under a viewport 300 px high, three rows in view; a button under the list.
struct List : hp::test::UiWorld {
  List() {
    view.step = 100;
    for (int i = 0; i < 10; ++i) {
      auto& b = widget<ui::Button>(viewport, "Row" + std::to_string(i), {0, 100.0f * float(i)}, {400, 100});
      b.onClick.subscribe([this, i] { clicked = i; });
    }
  }
  void turn(float notches, hp::Vec2 at = {300, 250}) {
    e->input().wheel({at, notches});
    e->frame(1.0f / 60);
  }
  std::vector<std::string> usable() {
    std::vector<std::string> out;
    for (auto& w : ui::usableWidgets(*e)) out.push_back(w.path);
    return out;
  }

  GameObject& screen = canvas("Screen");
  GameObject& viewport = box(screen, "List", {100, 100}, {400, 300});
  ui::ScrollView& view = viewport.addComponent<ui::ScrollView>();
  ui::Button& below = widget<ui::Button>(screen, "Below", {100, 500}, {400, 100});
  int clicked = -1;
};

TEST(UiScrollView, TheWheelScrollsTheRowsBetweenTheTopAndTheLastRow) {
  List l;
  l.e->frame(1.0f / 60);
  l.turn(-2);  // two notches towards the player: down the list
  EXPECT_FLOAT_EQ(l.view.offset(), 200);
  EXPECT_EQ(l.ui.rectOf(*l.viewport.find("Row2"))->min.y, 100);
  l.turn(-50);
  EXPECT_FLOAT_EQ(l.view.offset(), 700) << "the last row ends at the viewport's bottom";
  l.turn(1);
  EXPECT_FLOAT_EQ(l.view.offset(), 600);
  l.turn(-1, {300, 550});  // over the button below, not the list
  EXPECT_FLOAT_EQ(l.view.offset(), 600);
  l.turn(50);
  EXPECT_FLOAT_EQ(l.view.offset(), 0);
}

TEST(UiScrollView, RowsOutOfViewAreNeitherDrawnNorPressedNorUsable) {
  List l;
  l.e->frame(1.0f / 60);
  auto drawn = [&](const std::string& name) {
    for (auto& d : l.ui.drawList())
      if (d.graphic->gameObject().name() == name) return true;
    return false;
  };
  EXPECT_TRUE(drawn("Row2"));
  EXPECT_FALSE(drawn("Row3"));
  l.tap({300, 450});  // where Row3 would lie, between the list and the button
  EXPECT_EQ(l.clicked, -1);
  EXPECT_FALSE(ui::click(*l.e, "Screen/List/Row3"));
  auto usable = l.usable();
  EXPECT_EQ(usable, (std::vector<std::string>{"Screen/List/Row0", "Screen/List/Row1", "Screen/List/Row2", "Screen/Below"}));
  l.turn(-3);
  EXPECT_TRUE(drawn("Row3"));
  EXPECT_FALSE(drawn("Row2"));
  l.tap({300, 150});
  EXPECT_EQ(l.clicked, 3);
}

TEST(UiScrollView, TheFocusGoingOutOfViewScrollsItsRowIn) {
  List l;
  l.e->frame(1.0f / 60);
  ASSERT_EQ(l.focused(), "Row0");
  for (int i = 0; i < 3; ++i) l.tap(Key::Down);
  EXPECT_EQ(l.focused(), "Row3");
  EXPECT_FLOAT_EQ(l.view.offset(), 100) << "one row further, just enough to show it";
  l.tap(Key::Return);
  EXPECT_EQ(l.clicked, 3);
  for (int i = 0; i < 6; ++i) l.tap(Key::Down);
  EXPECT_EQ(l.focused(), "Row9");
  EXPECT_FLOAT_EQ(l.view.offset(), 700);
  l.tap(Key::Down);
  EXPECT_EQ(l.focused(), "Below");
  l.tap(Key::Tab);  // round to the first row, far above the view
  EXPECT_EQ(l.focused(), "Row0");
  EXPECT_FLOAT_EQ(l.view.offset(), 0);
}

// The wheel may take the focused row out of view: the focus stays on it, but its ring is not drawn
// where the row would lie (over the widget under the list), until the keys bring it back in.
TEST(UiScrollView, TheRingOfAFocusedRowScrolledOutOfViewIsNotDrawn) {
  List l;
  l.e->frame(1.0f / 60);
  ASSERT_EQ(l.focused(), "Row0");
  ASSERT_TRUE(l.ui.focusRing());
  EXPECT_EQ(l.ui.focusRing()->min, (hp::Vec2{100, 100})) << "round Row0, at the top of the view";
  l.turn(-3);
  EXPECT_EQ(l.focused(), "Row0");
  EXPECT_FALSE(l.ui.focusRing());
  l.tap(Key::Down);
  EXPECT_EQ(l.focused(), "Row1");
  ASSERT_TRUE(l.ui.focusRing());
  EXPECT_EQ(l.ui.focusRing()->min.y, 100) << "scrolled back just enough: Row1 at the top of the view";
}

}  // namespace

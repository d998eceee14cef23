// The keys' focus: which widgets it visits and in what order, what the keys do to the focused one,
// and how a window over the screen keeps it inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/key_focus.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_automation.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::GameObject;
using hp::Key;
namespace ui = hp::ui;

// A game component that gives Tab a meaning of its own.
class TakesTab : public hp::Component {
 public:
  void update() override { taken += engine().input().takeKeyDown(Key::Tab); }
  int taken = 0;
};

// Two rows of buttons (the second's right one switched off), a slider under them, a toggle, and the
// game's own step button among its controls.
struct Screen : hp::test::UiWorld {
  Screen() {
    a.onClick.subscribe([this] { ++clicks; });
    widget<ui::Button>(screen, "D", {400, 300}, {200, 100}).setInteractable(false);
    slider.setRange(0, 200);
    slider.setValue(100);
    game.addComponent<ui::GameControls>();
    step.onClick.subscribe([this] { ++steps; });
  }

  GameObject& screen = canvas("Screen");
  ui::Button& a = widget<ui::Button>(screen, "A", {100, 100}, {200, 100});
  ui::Button& b = widget<ui::Button>(screen, "B", {400, 110}, {200, 80});  // lower top, same row
  ui::Button& c = widget<ui::Button>(screen, "C", {100, 300}, {200, 100});
  ui::Slider& slider = widget<ui::Slider>(screen, "E", {100, 500}, {400, 40});
  ui::Toggle& toggle = widget<ui::Toggle>(screen, "F", {100, 600}, {100, 100});
  GameObject& game = box(screen, "Game", {0, 800}, {1920, 280});
  ui::Button& step = widget<ui::Button>(game, "Step", {800, 100}, {300, 100});
  int clicks = 0, steps = 0;
};

class KeyFocus : public ::testing::Test, public Screen {};

TEST_F(KeyFocus, TabGoesRoundInReadingOrderShiftTabBackSkippingWhatTakesNoInput) {
  e->frame(1.0f / 60);
  std::vector<std::string> seen{focused()};
  for (int i = 0; i < 6; ++i) tap(Key::Tab), seen.push_back(focused());
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "E", "F", "Step", "A"}));
  e->input().pressKey(Key::Shift);
  tap(Key::Tab);
  EXPECT_EQ(focused(), "Step");
  tap(Key::Tab);
  EXPECT_EQ(focused(), "F");
}

TEST_F(KeyFocus, ArrowsGoToTheNearestWidgetThatWayAndStayAtTheEdge) {
  e->frame(1.0f / 60);
  struct Move {
    Key key;
    const char* to;
  };
  const Move moves[] = {{Key::Right, "B"}, {Key::Right, "B"}, {Key::Left, "A"}, {Key::Down, "C"},
                        {Key::Down, "E"},  {Key::Down, "F"},  {Key::Up, "E"},   {Key::Up, "C"}, {Key::Up, "A"}};
  for (const Move& m : moves) {
    tap(m.key);
    EXPECT_EQ(focused(), m.to) << "after " << hp::keyName(m.key);
  }
}

TEST_F(KeyFocus, ReturnAndSpaceClickTheFocusedWidgetAndLeftRightMoveASlider) {
  e->frame(1.0f / 60);
  tap(Key::Return);
  tap(Key::Space);
  EXPECT_EQ(clicks, 2);
  for (int i = 0; i < 3; ++i) tap(Key::Tab);  // to the slider
  ASSERT_EQ(focused(), "E");
  tap(Key::Right);
  EXPECT_FLOAT_EQ(slider.value(), 120);
  tap(Key::Left);
  tap(Key::Left);
  EXPECT_FLOAT_EQ(slider.value(), 80);
  EXPECT_EQ(focused(), "E") << "Left and Right belong to the slider";
  tap(Key::Down);
  ASSERT_EQ(focused(), "F");
  bool was = toggle.isOn();
  tap(Key::Return);
  EXPECT_EQ(toggle.isOn(), !was);
  EXPECT_EQ(clicks, 2);
}

TEST_F(KeyFocus, AWindowOverTheScreenKeepsTheFocusInsideAndGivesItBackWhenItCloses) {
  e->frame(1.0f / 60);
  tap(Key::Tab);
  ASSERT_EQ(focused(), "B");
  GameObject& window = box(screen, "Window", {0, 0}, {1920, 1080});  // its image shades the screen
  auto& close = widget<ui::Button>(window, "Close", {1700, 50}, {100, 100});
  close.focusPriority = -1;
  widget<ui::Button>(window, "Ok", {800, 600}, {300, 100});
  e->frame(1.0f / 60);
  EXPECT_EQ(focused(), "Ok") << "a window opens on its first widget that is not its way out";
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) tap(Key::Tab), seen.push_back(focused());
  EXPECT_EQ(seen, (std::vector<std::string>{"Close", "Ok", "Close"}));  // nothing under the window
  tap(Key::Down);
  EXPECT_EQ(focused(), "Ok");
  window.setActive(false);
  e->frame(1.0f / 60);
  EXPECT_EQ(focused(), "A");
}

TEST_F(KeyFocus, ScreenOpensOnItsHighestPriorityAndTheChannelSeesWhere) {
  c.focusPriority = 1;
  e->frame(1.0f / 60);
  EXPECT_EQ(focused(), "C");
  EXPECT_EQ(ui::inspect(*e, "Screen").focused, "Screen/C");
  EXPECT_EQ(ui::inspect(*e, "Screen/C").focused, "Screen/C");
  EXPECT_EQ(ui::inspect(*e, "Screen/A").focused, std::nullopt);
  c.gameObject().setActive(false);
  e->frame(1.0f / 60);
  EXPECT_EQ(focused(), "A") << "the focused widget went away";
}

TEST_F(KeyFocus, AKeyTheGameTookNeverMovesIt) {
  auto& game = e->createObject("Game").addComponent<TakesTab>();
  e->frame(1.0f / 60);
  tap(Key::Tab);
  EXPECT_EQ(game.taken, 1);
  EXPECT_EQ(focused(), "A");
}

// In play only the game's controls show: nothing has the focus until Tab brings it there, and then
// Space and the arrows are still the game's while Return presses the focused control.
TEST(KeyFocusGame, InPlayTabReachesTheGamesControlsAndSpaceAndTheArrowsStayTheGames) {
  Screen s;
  for (GameObject* g : {&s.a.gameObject(), &s.b.gameObject(), &s.c.gameObject(), &s.slider.gameObject(),
                        &s.toggle.gameObject()})
    g->setActive(false);
  s.tap(Key::Space);
  s.tap(Key::Right);
  EXPECT_EQ(s.focused(), "nothing");
  s.tap(Key::Tab);
  ASSERT_EQ(s.focused(), "Step");
  for (Key k : {Key::Space, Key::Up, Key::Left}) {
    s.e->input().pressKey(k);
    s.e->frame(1.0f / 60);
    EXPECT_TRUE(s.e->input().getKeyDown(k)) << hp::keyName(k) << " was taken from the game";
    s.e->input().releaseKey(k);
    s.e->frame(1.0f / 60);
  }
  EXPECT_EQ(s.steps, 0);
  s.tap(Key::Return);
  EXPECT_EQ(s.steps, 1);
  s.step.gameObject().setActive(false);  // between steps, say
  s.e->frame(1.0f / 60);
  EXPECT_EQ(s.focused(), "nothing");
}

}  // namespace

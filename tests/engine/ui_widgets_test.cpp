// Toggles, sliders and filled images: values, their events, and input from the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::GameObject;
using hp::PointerPhase;
using hp::Vec2;
using hp::test::UiFixture;
namespace ui = hp::ui;

// These tests drive toggles, sliders and filled images through their setters and through simulated
// pointer input, then check the value left behind and the events heard on the way. Each test
// builds its widgets under the shared canvas and, where events matter, subscribes a listener that
// records what it is told. Comparing that record with the final value tells an announced change
// from a silent one. Positions and sizes are in pixels, with y growing downwards.
class Widgets : public UiFixture {
 protected:
  GameObject& root = canvas("Canvas");
};

TEST_F(Widgets, ToggleAnnouncesEachChangeOnceAndNeverRecursively) {
  auto& t = widget<ui::Toggle>(root, "T", {0, 0}, {100, 100});
  std::vector<bool> heard;
  t.onValueChanged.subscribe([&](bool v) {
    heard.push_back(v);
    // Runs inside the announcement of `false`. The value becomes true again but no second event
    // goes out; otherwise the two would call each other without end.
    t.setIsOn(!v);  // a listener that flips it straight back
  });
  t.setIsOn(true);  // already on: nothing to announce
  EXPECT_TRUE(heard.empty());
  t.setIsOn(false);
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(t.isOn()) << "the listener's change is kept";
  // With no event the listener does not run, so nothing flips the value back this time.
  t.setIsOnWithoutNotify(false);
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_FALSE(t.isOn());
}

TEST_F(Widgets, ToggleFlipsOnClickOnlyWhileInteractableAndItsCheckmarkFollows) {
  auto& t = widget<ui::Toggle>(root, "T", {0, 0}, {100, 100});
  auto& mark = box(t.gameObject(), "Check", {10, 10}, {80, 80});
  t.checkmark = mark.getComponent<ui::Image>();
  std::vector<bool> heard;
  t.onValueChanged.subscribe([&](bool v) { heard.push_back(v); });
  tap({50, 50});
  tap({50, 50});
  t.setInteractable(false);
  tap({50, 50});
  // The toggle starts on, so the first tap gives false and the second true; the third comes while
  // it is not interactable and adds nothing.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  // Only input is blocked: code can still change the value, and the checkmark goes with it.
  t.setIsOn(false);
  EXPECT_FALSE(mark.getComponent<ui::Image>()->enabled());
}

TEST_F(Widgets, SliderClampsRoundsAndAnnouncesEachChangeOnce) {
  auto& s = widget<ui::Slider>(root, "S", {0, 0}, {400, 40});
  s.setRange(0, 10);
  std::vector<float> heard;
  s.onValueChanged.subscribe([&](float v) { heard.push_back(v); });
  s.setValue(4.25f);
  s.setValue(4.25f);  // no change
  s.setValue(99);     // clamped to 10
  // The value is 10 here, already whole, so the switch itself announces nothing.
  s.setWholeNumbers(true);
  s.setValue(6.6f);  // rounds to 7
  s.setValueWithoutNotify(3);
  EXPECT_EQ(heard, (std::vector<float>{4.25f, 10, 7}));
  EXPECT_EQ(s.value(), 3);
  // The silent 3 lies below the new minimum, so it rises to 5.
  s.setRange(5, 8);  // re-clamps the value, and says so
  EXPECT_EQ(s.value(), 5);
  EXPECT_EQ(heard.back(), 5);
}

TEST_F(Widgets, SliderListenerThatSnapsTheValueIsNotCalledAgain) {
  auto& s = widget<ui::Slider>(root, "S", {0, 0}, {400, 40});
  s.setRange(-1, 1);
  int calls = 0;
  s.onValueChanged.subscribe([&](float v) {
    ++calls;
    // Turns 0.3 into 1 while 0.3 is still being announced; the new value is kept without a second
    // call.
    s.setValue(v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f));
  });
  s.setValue(0.3f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.value(), 1);
}

TEST_F(Widgets, SliderRefusesNanAndAnEmptyRangeWithAClearError) {
  auto& s = widget<ui::Slider>(root, "S", {0, 0}, {400, 40});
  s.setRange(0, 100);
  s.setValue(70);
  auto mark = hp::Log::get().mark();
  s.setValue(std::nanf(""));
  s.setRange(5, 1);
  s.setRange(std::nanf(""), 1);
  // A refused call changes nothing: the value and the 0..100 range are those set before the mark.
  EXPECT_EQ(s.value(), 70);
  EXPECT_EQ(s.maxValue(), 100);
  EXPECT_TRUE(hp::Log::get().contains("Slider 'Canvas/S': value is not a number", mark));
  EXPECT_EQ(hp::Log::get().count("Slider 'Canvas/S': range", mark), 2u);
}

// A slider 400 px long on its axis at (100, 100); a press at `at` picks a value in 0..100.
TEST_F(Widgets, PressingAlongTheSliderPicksTheValueInEachDirection) {
  // Both presses lie 100 px along a 400 px axis, a quarter of the way from the left or the top.
  // That is 25 when values grow from that end and 75 when they grow towards it.
  struct Case {
    ui::SliderDirection direction;
    Vec2 size, at;
    float expected;
  } cases[] = {
      {ui::SliderDirection::LeftToRight, {400, 40}, {200, 120}, 25},
      {ui::SliderDirection::RightToLeft, {400, 40}, {200, 120}, 75},
      {ui::SliderDirection::BottomToTop, {40, 400}, {120, 200}, 75},
      {ui::SliderDirection::TopToBottom, {40, 400}, {120, 200}, 25},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.direction));
    auto& s = widget<ui::Slider>(root, "S", {100, 100}, c.size);
    s.direction = c.direction;
    s.setRange(0, 100);
    tap(c.at);
    EXPECT_NEAR(s.value(), c.expected, 1e-3f);
    // Turning 40 into a position and back must give 40, so the two conversions undo each other in
    // each direction.
    EXPECT_NEAR(s.valueAt(*ui.rectOf(s.gameObject()), s.positionOf(*ui.rectOf(s.gameObject()), 40)), 40, 1e-3f);
    // The next case puts its slider at the same corner under the same name, so this one has to go
    // first.
    e->destroy(s.gameObject());
  }
}

TEST_F(Widgets, DraggingMovesTheValueAndStopsAtTheEnds) {
  auto& s = widget<ui::Slider>(root, "S", {100, 100}, {400, 40});
  s.setRange(0, 100);
  std::vector<float> heard;
  s.onValueChanged.subscribe([&](float v) { heard.push_back(v); });
  // The track runs from x 100 to 500: x 200 is 25, 400 is 75, and 900 stops at 100. The last move
  // is also above the slider, yet the drag goes on.
  send({{PointerPhase::Down, {200, 120}}, {PointerPhase::Move, {400, 130}}, {PointerPhase::Move, {900, 0}}});
  EXPECT_EQ(heard, (std::vector<float>{25, 75, 100}));
  EXPECT_TRUE(s.pressed());
  send({{PointerPhase::Move, {0, 120}}, {PointerPhase::Up, {0, 120}}});
  EXPECT_EQ(s.value(), 0);
  EXPECT_FALSE(s.pressed());
  s.setInteractable(false);
  tap({300, 120});
  EXPECT_EQ(s.value(), 0);
}

// The steering slider's way of working: another handler on the slider resets it on release.
TEST_F(Widgets, AHandlerBesideTheSliderSeesTheSamePress) {
  struct SnapBack : hp::Component, ui::PointerHandler {
    // Reaches the slider through the object they share.
    void onPointerUp(Vec2, Vec2) override { gameObject().getComponent<ui::Slider>()->setValue(0); }
  };
  auto& s = widget<ui::Slider>(root, "S", {100, 100}, {400, 40});
  s.gameObject().addComponent<SnapBack>();
  s.setRange(-1, 1);
  send({{PointerPhase::Down, {400, 120}}});
  // x 400 is three quarters along the track: -1 + 0.75 * 2 = 0.5.
  EXPECT_NEAR(s.value(), 0.5f, 1e-5f);
  send({{PointerPhase::Up, {400, 120}}});
  // The release is at the same point, which alone would give 0.5 again, so the handler's 0 has to
  // be what remains.
  EXPECT_EQ(s.value(), 0);
}

TEST_F(Widgets, SliderFillAndHandleFollowTheValue) {
  auto& s = widget<ui::Slider>(root, "S", {100, 100}, {400, 40});
  auto& fill = *box(s.gameObject(), "Fill", {0, 0}, {400, 40}).getComponent<ui::Image>();
  fill.fillMethod = ui::FillMethod::Horizontal;
  auto& handle = e->createObject("Handle", &s.gameObject()).addComponent<ui::RectLayout>();
  s.fill = &fill;
  s.handle = &handle;
  s.setRange(0, 200);
  s.setValue(50);
  // 50 of 200 is a quarter, used both as the fill amount and as the handle's anchors.
  EXPECT_EQ(fill.fillAmount(), 0.25f);
  EXPECT_EQ(handle.anchorMin.x, 0.25f);
  EXPECT_EQ(handle.anchorMax.x, 0.25f);
  // 100 + 0.25 * 400 = 200.
  EXPECT_NEAR(ui.rectOf(handle.gameObject())->center().x, 200, 1e-3f);
}

TEST_F(Widgets, ImageFillIsClampedAndCutsItsRectFromTheFillOrigin) {
  auto& img = *box(root, "Gauge", {0, 0}, {200, 100}).getComponent<ui::Image>();
  ui::Rect r{{10, 20}, {200, 100}};
  // Horizontal keeps the left part and Vertical the bottom one: a quarter of 100 px is 25, so its
  // top moves to 20 + 75 = 95. Amounts 7 and -1 count as 1 and 0. None and Radial360 leave the
  // rect whole.
  struct Case {
    ui::FillMethod method;
    float amount;
    ui::Rect expected;
  } cases[] = {
      {ui::FillMethod::None, 0.3f, r},
      {ui::FillMethod::Horizontal, 0.25f, {{10, 20}, {50, 100}}},
      {ui::FillMethod::Vertical, 0.25f, {{10, 95}, {200, 25}}},
      {ui::FillMethod::Horizontal, 7, r},
      {ui::FillMethod::Horizontal, -1, {{10, 20}, {0, 100}}},
      {ui::FillMethod::Radial360, 0.5f, r},
  };
  for (auto& c : cases) {
    img.fillMethod = c.method;
    img.setFillAmount(c.amount);
    auto got = img.filledRect(r);
    EXPECT_EQ(got.min, c.expected.min) << int(c.method) << " " << c.amount;
    EXPECT_EQ(got.size, c.expected.size) << int(c.method) << " " << c.amount;
  }
  auto mark = hp::Log::get().mark();
  img.setFillAmount(std::nanf(""));
  // 0.5 comes from the table's last row, as all rows share one image.
  EXPECT_EQ(img.fillAmount(), 0.5f);  // the last amount set stays
  EXPECT_TRUE(hp::Log::get().contains("Image 'Canvas/Gauge': fill amount is not a number", mark));
}

}  // namespace

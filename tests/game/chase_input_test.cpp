// Steering through the real UI: the drag panel (frame-rate independent, as a 60 Hz frame computes
// it) and the snapping slider, both turning the teacher through the director.
#include <gtest/gtest.h>

#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/TouchPanel.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;
using hp::PointerEvent;
using hp::PointerPhase;
using hp::Vec2;

float teacherYaw() { return teacher().transform().eulerAngles().y; }
float turnedSince(float yaw) { return hp::deltaAngle(yaw, teacherYaw()); }

struct Steering {
  std::unique_ptr<hp::Engine> e;
  explicit Steering(int controlTouch) : e(startLevel(kChaseLevel, {.controlTouch = controlTouch})) {
    holdStudentAt(student().transform().position());
    rule().UA_AutoToggleSwitch(false);
  }
  void pointer(PointerPhase phase, Vec2 at) { e->input().pointer({phase, at}); }
};

const Vec2 kMiddle{640, 360};  // nothing but the drag panel under it on the default 1280 x 720 screen

// 60 pixels to the right, spread evenly over one second of frames at several frame rates.
TEST(ChaseSteering, ADragTurnsByTheDistanceDraggedAtAnyFrameRate) {
  const float rotate = 70;                     // the "Sensitivity" default
  const float expected = rotate * (60.0f / 5) / 60;  // the Part's formula at 60 fps: r * (dx / 5) * (1 / 60)
  for (int fps : {60, 144, 30}) {
    Steering s(1);
    float before = teacherYaw();
    s.pointer(PointerPhase::Down, kMiddle);
    s.e->frame(1.0f / fps);
    EXPECT_NEAR(turnedSince(before), 0, 1e-4f) << fps;  // pressed, not moved
    for (int i = 1; i <= fps; ++i) {
      s.pointer(PointerPhase::Move, kMiddle + Vec2{60.0f * i / fps, 0});
      s.e->frame(1.0f / fps);
    }
    EXPECT_NEAR(turnedSince(before), expected, 1e-2f) << fps;
    float held = teacherYaw();
    s.e->frame(1.0f / fps);
    EXPECT_NEAR(turnedSince(held), 0, 1e-4f) << fps;  // still pressed, not moving: no turn
    s.pointer(PointerPhase::Move, kMiddle + Vec2{200, 0});
    s.pointer(PointerPhase::Up, kMiddle + Vec2{200, 0});
    s.e->frame(1.0f / fps);
    EXPECT_NEAR(turnedSince(held), 0, 1e-4f) << fps;  // released in the frame it moved: no turn
  }
}

TEST(ChaseSteering, TheFirstReadingAfterAPressMeasuresFromThePress) {
  Steering s(1);
  s.pointer(PointerPhase::Down, kMiddle);
  s.pointer(PointerPhase::Move, kMiddle + Vec2{-10, 0});
  float before = teacherYaw();
  s.e->frame(1.0f / 60);
  EXPECT_NEAR(turnedSince(before), -70 * (10.0f / 5) / 60, 1e-3f);
}

TEST(ChaseSteering, TheSliderSnapsUnlessSetToFloatAndReleasingStopsTheTurn) {
  Steering s(0);
  JoystickX& stick = *director().joystickX;
  hp::ui::Slider& slider = *stick.touchSlider;
  struct Case {
    bool floating;
    float set, reads;
  };
  for (Case c : {Case{false, 0.3f, 1}, Case{false, -0.01f, -1}, Case{false, 0, 0}, Case{true, 0.3f, 0.3f}}) {
    stick.isFloatValue = c.floating;
    slider.setValue(0.5f);  // a change, so the next value is announced
    slider.setValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.reads) << c.set << (c.floating ? " floating" : "");
  }
  stick.isFloatValue = false;
  hp::GameObject& sliderObject = stick.gameObject();
  auto rect = s.e->system<hp::ui::UiSystem>().rectOf(sliderObject);
  ASSERT_TRUE(rect);
  Vec2 right = rect->min + rect->size * Vec2{0.9f, 0.5f};
  float before = teacherYaw();
  s.pointer(PointerPhase::Down, right);
  for (int i = 0; i < 60; ++i) s.e->frame(1.0f / 60);
  EXPECT_TRUE(stick.MY_IsDrag());
  EXPECT_EQ(slider.value(), 1);
  EXPECT_NEAR(turnedSince(before), 70, 1e-2f);  // 70 degrees a second; the press frame turns too
  s.pointer(PointerPhase::Up, right);
  s.e->frame(1.0f / 60);
  EXPECT_FALSE(stick.MY_IsDrag());
  EXPECT_EQ(slider.value(), 0);
  float released = teacherYaw();
  s.e->frame(1.0f / 60);
  EXPECT_NEAR(turnedSince(released), 0, 1e-4f);
}

// The automation channel's drag, one pointer event a frame, steers with either control: the panel by
// the distance dragged, the slider for as long as it is held off centre.
TEST(ChaseSteering, AnAutomatedDragSteersWithEitherControl) {
  struct Case {
    int controlTouch;
    float dx, turn, within;
  };
  for (Case c : {Case{1, 60, 70 * (60.0f / 5) / 60, 1e-2f}, Case{0, 150, 70.0f * 10 / 60, 70.0f / 60}}) {
    SCOPED_TRACE(c.controlTouch ? "drag panel" : "slider");
    Steering s(c.controlTouch);
    hp::GameObject& control = c.controlTouch ? hud().controllTouch->getComponentInChildren<TouchPanel>(true)->gameObject()
                                             : director().joystickX->gameObject();
    hp::ui::Drag finger(*s.e, control.path(), {c.dx, 0}, 10);
    ASSERT_TRUE(finger.check()) << finger.check().reason;
    float before = teacherYaw();
    while (finger.next()) s.e->frame(1.0f / 60);
    EXPECT_NEAR(turnedSince(before), c.turn, c.within);
    float released = teacherYaw();
    s.e->frame(1.0f / 60);
    EXPECT_NEAR(turnedSince(released), 0, 1e-4f);
  }
}

}  // namespace

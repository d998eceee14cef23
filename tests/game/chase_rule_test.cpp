// The ruler gauge in a small level: automatic stepping, taps, the toggle at a full gauge, the speed-up
// item's doubled rate, and the director stopping it during a step.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;

constexpr float kFrame = 1.0f / 60;

struct Gauge {
  std::unique_ptr<hp::Engine> e = startLevel(kChaseLevel);
  Gauge() {
    holdStudentAt(student().transform().position());  // no notebook restarts the cycle
    teacher().transform().setEulerAngles({0, 90, 0});  // steps run along the open row
  }
  bool stepping() const { return teacher().ruleAnim->getBool("isOn"); }
  bool waitFull(double seconds = 5) {
    return runUntil(*e, [] { return rule().stepButton->interactable(); }, seconds);
  }
};

TEST(ChaseRule, AutomaticSteppingStepsAsSoonAsTheGaugeIsFull) {
  Gauge g;
  ASSERT_TRUE(g.waitFull());
  EXPECT_TRUE(g.stepping());  // the same frame the gauge filled
  EXPECT_TRUE(rule().AutoStep());
}

// The figure is what the desktop draws: its ruler is up on exactly the frames of a step.
TEST(ChaseRule, TheTeachersFigureHoldsItsRulerUpForTheStepOnly) {
  Gauge g;
  ASSERT_TRUE(teacher().figure);
  int up = 0, down = 0;
  for (int i = 0; i < 360; ++i) {
    g.e->frame(kFrame);
    ASSERT_EQ(teacher().figure->propRaised, g.stepping()) << "frame " << i;
    (g.stepping() ? up : down)++;
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}

TEST(ChaseRule, ATapSwitchesAutomaticSteppingOffAndTheNextGaugeWaitsForATap) {
  Gauge g;
  ASSERT_TRUE(runUntil(*g.e, [] { return rule().FillValue() > 0.5f; }, 5));
  rule().UA_StepClick();
  EXPECT_FALSE(rule().AutoStep());
  EXPECT_EQ(rule().toggleAutoImage->sprite, rule().toggleOffSprite);
  ASSERT_TRUE(g.waitFull());
  EXPECT_TRUE(g.stepping());  // the tap made while it filled counts
  ASSERT_TRUE(runUntil(*g.e, [&] { return !g.stepping(); }, 2));
  ASSERT_TRUE(g.waitFull());
  hp::test::runFor(*g.e, 2);
  EXPECT_FALSE(g.stepping());
  rule().stepButton->onClick.invoke();
  g.e->frame(kFrame);
  EXPECT_TRUE(g.stepping());
}

// The toggle counts as a tap only when the gauge stands strictly above full.
TEST(ChaseRule, SwitchingAutoOnAtAFullGaugeStepsOnlyAboveOne) {
  const float kDelta = 1.0f / 64;  // exact in binary: the gauge lands on 1 exactly at rate 32
  struct Case {
    float rate;
    bool steps;
  };
  for (Case c : {Case{32, false}, Case{40, true}}) {
    Gauge g;
    rule().UA_AutoToggleSwitch(false);
    ASSERT_TRUE(runUntil(*g.e, [] { return rule().FillValue() == 0 && !rule().stepButton->interactable(); }, 1));
    hp::test::runFor(*g.e, 1.0);  // the director's one-second pause
    rule().MY_DisableRule();
    g.e->frame(kDelta);  // the frame time the gauge adds from now on
    rule().MY_ChangeSpeed(c.rate);
    rule().MY_EnableRule();  // adds one frame's worth at once
    ASSERT_TRUE(runUntil(*g.e, [] { return rule().stepButton->interactable(); }, 0.1, kDelta));
    ASSERT_TRUE(rule().stepButton->interactable()) << c.rate;
    ASSERT_EQ(rule().FillValue() == 1, !c.steps) << rule().FillValue();
    ASSERT_FALSE(g.stepping());
    rule().UA_AutoToggleSwitch(true);
    g.e->frame(kDelta);
    EXPECT_EQ(g.stepping(), c.steps) << "rate " << c.rate << ", level " << rule().FillValue();
  }
}

TEST(ChaseRule, TheSpeedUpItemHalvesTheFillTime) {
  Gauge g;
  rule().UA_AutoToggleSwitch(false);
  ASSERT_TRUE(g.waitFull());
  rule().isIncreasedSpeed = true;
  rule().MY_ChangeSpeed(1 / 1.8f);
  rule().MY_EnableRule();
  double began = g.e->time().time;
  ASSERT_TRUE(g.waitFull(2));
  EXPECT_NEAR(g.e->time().time - began, 0.9, 1.5 * kFrame);
}

TEST(ChaseRule, DisablingDuringAStepStopsTheGaugeButNotTheTeacher) {
  Gauge g;
  auto* body = teacher().gameObject().getComponent<hp::Rigidbody>();
  ASSERT_TRUE(g.waitFull());
  ASSERT_TRUE(g.stepping());
  rule().MY_DisableRule();
  EXPECT_EQ(rule().FillValue(), 0);
  EXPECT_EQ(rule().ruleFillImage->fillAmount(), 0);
  EXPECT_FALSE(rule().stepButton->interactable());
  hp::test::runFor(*g.e, 0.6);  // the step would have ended by now
  EXPECT_TRUE(g.stepping());
  EXPECT_GT(glm::length(body->velocity()), 0);
  teacher().MY_SetStop();  // what the director's cycle does right after
  EXPECT_FALSE(g.stepping());
  EXPECT_EQ(body->velocity(), hp::Vec3(0));
}

}  // namespace

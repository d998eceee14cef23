// The ruler's controls on the game screen, pressed as a player presses them: the step button and the
// automatic-step toggle, which must always show what the ruler does.
#include <gtest/gtest.h>

#include "tests/game/hud_world.h"

namespace {

using namespace hp::test;

const std::string kStep = "Canvas_Game/Rule/StepButton";
const std::string kAuto = "Canvas_Game/Rule/AutoStep";

TEST(HudRuler, AStepTapShowsAutomaticSteppingOffAndOneClickTurnsItBackOn) {
  HudSetup s;
  s.autoStep = true;
  HudWorld w(s);
  holdStudentAt(student().transform().position());  // no notebook restarts the cycle
  ASSERT_EQ(hp::ui::inspect(*w.e, kAuto).isOn, true);
  ASSERT_TRUE(runUntil(*w.e, [] { return rule().stepButton->interactable(); }, 5));
  w.click(kStep);
  EXPECT_FALSE(rule().AutoStep());
  EXPECT_EQ(hp::ui::inspect(*w.e, kAuto).isOn, false) << "the toggle still shows automatic stepping on";
  EXPECT_FALSE(w.e->find(kAuto + "/Background/Checkmark")->getComponent<hp::ui::Image>()->enabled());

  w.click(kAuto);
  EXPECT_TRUE(rule().AutoStep()) << "one click turns automatic stepping back on";
  EXPECT_EQ(hp::ui::inspect(*w.e, kAuto).isOn, true);
  EXPECT_EQ(rule().toggleAutoImage->sprite, rule().toggleOnSprite);
}

}  // namespace

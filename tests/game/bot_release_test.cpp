// The teacher bot holds a control only while it plays: taken off mid-turn, it lets go.
#include <gtest/gtest.h>

#include "game/bot/teacher_bot.h"
#include "game/gameplay/JoystickX.h"
#include "game/gameplay/TouchPanel.h"
#include "tests/game/chase_fixture.h"

namespace {

// The parameter is the controlTouch setting, so the test runs with 1 and with 0.
class BotRelease : public ::testing::TestWithParam<int> {};

TEST_P(BotRelease, RemovingTheBotMidTurnLeavesNoControlHeld) {
  hp::test::ChaseSettings settings;
  settings.controlTouch = GetParam();
  auto e = hp::test::startSchool(settings, 3);
  auto* director = Sing_Game::This();
  ASSERT_NE(director, nullptr);
  auto& bot = e->createObject("bot").addComponent<hp::bot::TeacherBot>(7);
  // Either control counts, so one check serves both settings.
  auto held = [&] { return director->touchPanel->MY_IsDrag() || director->joystickX->MY_IsDrag(); };
  bool sawTurn = false;
  // Stops at the first frame with a control held, so the bot goes mid-turn; 600 frames allow ten
  // seconds.
  for (int i = 0; i < 600 && !sawTurn; ++i) {
    e->frame(1.0f / 60);
    sawTurn = held();
  }
  ASSERT_TRUE(sawTurn) << "the bot never turned the teacher";
  e->destroy(bot.gameObject());
  // No frame runs after destroy, so the control must already be free when it returns.
  EXPECT_FALSE(held());
  EXPECT_EQ(director->joystickX->touchSlider->value(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(ControlModes, BotRelease, ::testing::Values(1, 0));

}  // namespace

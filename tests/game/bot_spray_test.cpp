// The teacher bot plays by what the screen shows: while the soda covers it, the bot cannot see where
// the student went and keeps its last aim; once the screen clears it turns to the student again.
#include <gtest/gtest.h>

#include <cmath>

#include "game/bot/teacher_bot.h"
#include "game/gameplay/Canvas_Game.h"
#include "tests/game/chase_fixture.h"

namespace {

using hp::Vec3;
using namespace hp::test;

// Cells of the test level's open room, left and right of the teacher's spawn, both in plain sight.
const Vec3 kLeft{3.75f, 0, 21.25f};
const Vec3 kRight{23.75f, 0, 21.25f};

// How far, in degrees, the teacher's facing is from the way to `p`.
float offBy(Vec3 p) {
  const Vec3 f = teacher().transform().forward(), to = p - teacher().transform().position();
  return std::fabs(hp::deltaAngle(std::atan2(f.x, f.z) * hp::kRad2Deg, std::atan2(to.x, to.z) * hp::kRad2Deg));
}

TEST(BotUnderSpray, KeepsItsLastAimUntilTheScreenClears) {
  auto e = startLevel(kChaseLevel);
  ASSERT_TRUE(hud().sprayWindow) << "the level has a room, so the soda schoolmate and its spray are built";
  e->createObject("bot").addComponent<hp::bot::TeacherBot>(3);
  holdStudentAt(kLeft);
  ASSERT_TRUE(runUntil(*e, [] { return offBy(kLeft) < 15; }, 3)) << "the bot turns to a student in sight";

  hud().MY_EnableSpray(true);
  holdStudentAt(kRight);
  runUntil(*e, [] { return false; }, 1.5);
  EXPECT_LT(offBy(kLeft), 20) << "sprayed, it still heads where it last saw the student";
  EXPECT_GT(offBy(kRight), 45);

  hud().MY_EnableSpray(false);
  EXPECT_TRUE(runUntil(*e, [] { return offBy(kRight) < 15; }, 3)) << "with the screen clear it finds the student";
  EXPECT_FALSE(director().IsOver());
}

}  // namespace

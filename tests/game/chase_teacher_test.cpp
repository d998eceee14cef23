// The teacher in a small level: pick-ups and their timers through real trigger contacts, the speed
// rule, freeze during a step, the two obstacles, doors, the mop's carrying and the debug keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "game/gameplay/Boost.h"
#include "game/gameplay/Door.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

constexpr float kFrame = 1.0f / 60;

// The small level with automatic stepping off, so the teacher moves only when a test taps, and the
// student standing still, so no notebook restarts the teacher's step cycle.
struct Level {
  std::unique_ptr<hp::Engine> e = startLevel(kChaseLevel);
  Level() {
    rule().UA_AutoToggleSwitch(false);
    holdStudentAt(student().transform().position());
  }
  hp::GameObject& pickup() { return director().giftsContainer->transform().children().front()->gameObject(); }
  void teacherTo(Vec3 p) {
    teacher().transform().setPosition(p);
    hp::test::run(*e, 3);  // a fixed step or two: the contacts are delivered
  }
  void tapAndWaitForTheStep() {
    runUntil(*e, [] { return rule().stepButton->interactable(); }, 5);
    rule().UA_StepClick();
    e->frame(kFrame);
  }
};

TEST(ChaseTeacherPickups, EachKindShowsItsMessageActsAndWearsOff) {
  struct Case {
    BoostType type;
    const char* message;
    bool (*inForce)();
    float GameplayManager::*lasts;
  };
  const Case cases[] = {
      {BoostType::SlowT, "You is slowed",
       [] {
         auto& t = *GameplayManager::This();
         return teacher().isSlow && teacher().currentSpeed == teacher().moveSpeed - t.boostSlowSpeedTeacher;
       },
       &GameplayManager::boostSlowTime},
      {BoostType::FreezeT, "You is freezed", [] { return teacher().isFreeze && teacher().currentSpeed == 0; },
       &GameplayManager::boostFreezeTime},
      {BoostType::SlowS, "Student is slowed", [] { return student().IsSlow(); }, &GameplayManager::boostSlowTime},
      {BoostType::FreezeS, "Student is freezed", [] { return student().IsFreeze(); },
       &GameplayManager::boostFreezeTime},
  };
  for (const Case& c : cases) {
    Level l;
    l.pickup().getComponent<Boost>()->type = c.type;
    l.teacherTo(l.pickup().transform().position());
    EXPECT_EQ(hud().boostText->text, c.message);
    EXPECT_TRUE(hud().boostScreen->activeSelf()) << c.message;
    EXPECT_FALSE(l.pickup().activeSelf()) << c.message;  // used up
    EXPECT_TRUE(c.inForce()) << c.message;
    // The screen goes after 3 s whatever the tuning, the effect after its own time.
    const double took = l.e->time().time;
    double screenGone = -1, effectGone = -1;
    while ((screenGone < 0 || effectGone < 0) && l.e->time().time - took < 100) {
      l.e->frame(kFrame);
      if (screenGone < 0 && !hud().boostScreen->activeSelf()) screenGone = l.e->time().time - took;
      if (effectGone < 0 && !c.inForce()) effectGone = l.e->time().time - took;
    }
    EXPECT_NEAR(screenGone, 3.0, 2 * kFrame) << c.message;
    EXPECT_NEAR(effectGone, GameplayManager::This()->*c.lasts, 2 * kFrame) << c.message;
    EXPECT_FALSE(teacher().isSlow || teacher().isFreeze || student().IsSlow() || student().IsFreeze()) << c.message;
    EXPECT_EQ(teacher().currentSpeed, teacher().moveSpeed) << c.message;
  }
}

TEST(ChaseTeacherPickups, ASecondOfTheSameKindEndsWithTheFirstAndTheScreenWithTheFirstToo) {
  Level l;
  hp::GameObject& p = l.pickup();
  Vec3 at = p.transform().position();
  const double lasts = GameplayManager::This()->boostSlowTime;
  const double first = l.e->time().time;
  auto untilAfterFirst = [&](double seconds) { hp::test::runFor(*l.e, first + seconds - l.e->time().time); };
  p.getComponent<Boost>()->type = BoostType::SlowT;
  l.teacherTo(at);
  untilAfterFirst(std::min(3.0, lasts) / 2);  // the second comes while the first and its screen last
  p.setActive(true);
  p.getComponent<Boost>()->type = BoostType::SlowT;
  l.teacherTo(at + Vec3{0, 0, 5});
  l.teacherTo(at);
  ASSERT_FALSE(p.activeSelf());
  untilAfterFirst(3.05);
  EXPECT_FALSE(hud().boostScreen->activeSelf());
  untilAfterFirst(lasts + 0.05);
  EXPECT_FALSE(teacher().isSlow);
}

TEST(ChaseTeacherSpeed, FreezeBeatsEverythingSlowAndMopCombineAndNothingGoesBelowZero) {
  struct Case {
    float slowBy;
    bool slow, mop, freeze;
    float speed;
  };
  // Each case with a base speed of 7: the test's own, not the shipped one.
  const Case cases[] = {
      {3, false, false, false, 7}, {3, true, false, false, 4}, {3, false, true, false, 3.5f},
      {3, true, true, false, 2},   {3, true, true, true, 0},   {20, true, false, false, 0},
      {20, true, true, false, 0},
  };
  Level l;
  hp::GameObject& carrier = l.e->createObject("Carrier");
  teacher().moveSpeed = 7;
  for (const Case& c : cases) {
    GameplayManager::This()->boostSlowSpeedTeacher = c.slowBy;
    teacher().isSlow = c.slow;
    teacher().isFreeze = c.freeze;
    teacher().MY_MopEnter(c.mop, c.mop ? &carrier : nullptr);
    EXPECT_FLOAT_EQ(teacher().currentSpeed, c.speed) << c.slowBy << c.slow << c.mop << c.freeze;
    EXPECT_EQ(teacher().gameObject().parent(), c.mop ? &carrier : nullptr);
  }
}

TEST(ChaseTeacherSpeed, FreezeDuringAStepLetsThatStepRunAndStopsTheNext) {
  Level l;
  GameplayManager::This()->boostFreezeTime = 60;  // the test's own: the freeze outlasts the next step
  auto* body = teacher().gameObject().getComponent<hp::Rigidbody>();
  teacher().transform().setEulerAngles({0, 90, 0});  // along the open row
  l.tapAndWaitForTheStep();
  const float stepSpeed = teacher().moveSpeed;
  ASSERT_NEAR(glm::length(body->velocity()), stepSpeed, 0.1f);
  l.pickup().getComponent<Boost>()->type = BoostType::FreezeT;
  teacher().transform().setPosition(l.pickup().transform().position());
  hp::test::run(*l.e, 3);
  ASSERT_TRUE(teacher().isFreeze);
  EXPECT_NEAR(glm::length(body->velocity()), stepSpeed, 0.1f);  // the step keeps its speed
  runUntil(*l.e, [] { return !teacher().ruleAnim->getBool("isOn"); }, 2);
  l.tapAndWaitForTheStep();
  EXPECT_TRUE(teacher().ruleAnim->getBool("isOn"));
  EXPECT_EQ(body->velocity(), Vec3(0));
}

TEST(ChaseTeacherObstacles, StopsMoveTheTwoObstaclesInTurn) {
  Level l;
  const Vec3 spots[] = {{3, 0, 3}, {6, 0, 3}, {9, 0, 3}};
  int expected[] = {0, 1, 0};  // the game's first stop, at start, already moved obstacle 1
  for (int i = 0; i < 3; ++i) {
    teacher().transform().setPosition(spots[i]);
    teacher().MY_SetStop();
    EXPECT_EQ(teacher().obstacleTFrom[std::size_t(expected[i])]->transform().position(), spots[i]) << i;
    if (i > 0) {
      EXPECT_EQ(teacher().obstacleTFrom[std::size_t(1 - expected[i])]->transform().position(), spots[i - 1]);
    }
  }
}

TEST(ChaseTeacherTurn, ReturnTurnsHalfwayRound) {
  Level l;
  teacher().transform().setEulerAngles({0, 20, 0});
  teacher().UA_ReturnRotation();
  EXPECT_NEAR(teacher().transform().eulerAngles().y, 200, 1e-3f);
}

TEST(ChaseTeacherKeys, FreezeAndSlowKeysWorkOnlyInDeveloperMode) {
  for (bool dev : {false, true}) {
    Level l;
    teacher().debugKeys = dev;
    l.e->input().pressKey(hp::Key::Alpha1);
    l.e->frame(kFrame);
    l.e->input().releaseKey(hp::Key::Alpha1);
    l.e->input().pressKey(hp::Key::Alpha2);
    l.e->frame(kFrame);
    EXPECT_EQ(teacher().isFreeze, dev);
    EXPECT_EQ(teacher().isSlow, dev);
    EXPECT_EQ(teacher().currentSpeed, dev ? 0.0f : teacher().moveSpeed);
  }
}

TEST(ChaseDoors, TheFirstCharacterToLeaveClosesTheDoor) {
  Level l;
  hp::GameObject& doorObject = *l.e->find("Door 0");
  auto& sprite = *doorObject.getComponent<hp::SpriteRenderer>();
  auto& sound = *doorObject.getComponent<hp::AudioSource>();
  Door& door = *doorObject.getComponent<Door>();
  Vec3 doorway = doorObject.transform().position();
  EXPECT_EQ(sprite.sprite, "door_closed");
  l.teacherTo(doorway - Vec3{0.8f, 0, 0});  // the doorway is one cell wide: room for two apart
  EXPECT_EQ(sprite.sprite, "door_open");
  EXPECT_EQ(sound.clip, door.soundOpen);
  EXPECT_TRUE(sound.isPlaying());
  holdStudentAt(doorway + Vec3{0.8f, 0, 0});
  hp::test::run(*l.e, 3);
  l.teacherTo(doorway + Vec3{0, 0, 4});
  EXPECT_EQ(sprite.sprite, "door_closed");  // the student still stands in the doorway
  EXPECT_EQ(sound.clip, door.soundClose);
}

}  // namespace

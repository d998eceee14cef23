// The jump-rope schoolmate in a real "Game" scene: its rush at the student, the five-second game that
// holds both and the thirty-second rest after it (in game time, at either speed), its sound, the mop
// carrying it during a game, and what becomes of a game when one of the two is destroyed.
#include <gtest/gtest.h>

#include "tests/game/npc_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

constexpr double kFrameSlack = 0.05;  // seconds of game time: a timer runs in the first frame past it

struct Rope : NpcLevel {
  Npc_DuruVoza& j;
  explicit Rope(ChaseSettings s = {}) : NpcLevel(kNpcHall, s), j(jumpRope(*e)) {
    mop(*e).cancelInvoke("MY_EnableMop");  // the mop stays at home, out of the way
    putStudent(hallCell(17, 1));
  }
  float studentSpeed() const { return student().navMeshAgent->speed; }
  bool playing() const { return j.isInvoking("EndPlaying"); }
  // The student walks into the schoolmate, or to a point `off` from it.
  void touch(Vec3 off = {0, 0, 0}) { putStudent(where(j) + off); }
  void away() { putStudent(hallCell(17, 1)); }
};

TEST(NpcJumpRopeGame, HoldsBothForFiveSecondsThenRestsThirtyInGameTimeAtEitherSpeed) {
  for (int speedMode : {1, 2}) {
    SCOPED_TRACE(speedMode);
    Rope r({.speedMode = speedMode});
    r.touch();
    ASSERT_TRUE(r.playing());
    double began = r.now();
    auto beganFrame = r.e->time().frameCount;
    EXPECT_TRUE(r.j.isRelax);
    EXPECT_FALSE(r.j.npcZone->activeSelf());
    EXPECT_EQ(r.j.navMeshAgent->speed, 0);
    EXPECT_EQ(r.studentSpeed(), 0);

    ASSERT_TRUE(r.runUntil([&] { return !r.playing(); }, 6));
    EXPECT_NEAR(r.now() - began, 5, kFrameSlack);
    EXPECT_NEAR(double(r.e->time().frameCount - beganFrame) / 60, 5.0 / speedMode, kFrameSlack);
    EXPECT_FLOAT_EQ(r.j.navMeshAgent->speed, r.j.navSpeed);
    EXPECT_GT(r.studentSpeed(), 0);
    EXPECT_EQ(r.j.currentState, DuruVozaState::MovePoints);
    double ended = r.now();

    // Resting: the student walks into it and by it, and nothing starts.
    r.away();
    r.touch();
    EXPECT_FALSE(r.playing());
    r.away();
    r.touch({2.5f, 0, 0});
    r.run(0.5);
    EXPECT_EQ(r.j.currentState, DuruVozaState::MovePoints) << "rushed with its zone off";
    r.away();

    ASSERT_TRUE(r.runUntil([&] { return !r.j.isRelax; }, 31));
    EXPECT_NEAR(r.now() - ended, 30, kFrameSlack);
    EXPECT_TRUE(r.j.npcZone->activeSelf());
    r.touch();
    EXPECT_TRUE(r.playing()) << "a new game after the rest";
  }
}

TEST(NpcJumpRopeRush, TheAimFollowsTheStudentUntilItLeavesTheZone) {
  Rope r;
  r.touch({3, 0, 0});
  ASSERT_EQ(r.j.currentState, DuruVozaState::StudentRush);
  EXPECT_EQ(r.j.route.aimPoint, where(student()));
  Vec3 moved = where(student()) + Vec3{0, 0, 1};
  holdStudentAt(moved);
  ASSERT_TRUE(r.runUntil([&] { return r.j.route.aimPoint == moved; }, Npc_DuruVoza::kRushRetarget + kFrameSlack));
  r.away();
  EXPECT_EQ(r.j.currentState, DuruVozaState::MovePoints);
  const auto& points = r.j.route.movingPoints;
  EXPECT_NE(std::find(points.begin(), points.end(), r.j.route.aimPoint), points.end());
}

TEST(NpcJumpRopeSound, FirstAfterFortySecondsAndEveryGameEndStartsTheScheduleAgain) {
  Rope r({.speedMode = 2});
  auto& sound = *r.j.audioSource;
  r.runUntil([] { return false; }, 39.8);
  EXPECT_FALSE(sound.isPlaying());
  r.runUntil([&] { return sound.isPlaying(); }, 0.4);
  EXPECT_TRUE(sound.isPlaying()) << "the first sound, 40 s in";
  r.touch();
  r.away();
  r.runUntil([&] { return !r.playing(); }, 6);
  double gameEnd = r.now();
  // The interval drawn at start is 35 to 44 s: without the restart a sound would come before 40 s
  // after the game's end.
  r.runUntil([&] { return !sound.isPlaying(); }, 2);
  r.runUntil([&] { return sound.isPlaying(); }, gameEnd + 39.8 - r.now());
  EXPECT_FALSE(sound.isPlaying()) << r.now() - gameEnd << " s after the game's end";
  r.runUntil([&] { return sound.isPlaying(); }, 1);
  EXPECT_NEAR(r.now() - gameEnd, 40, 0.2);
}

TEST(NpcJumpRopeMop, CarriedOffDuringAGameItStillEndsTheGameOnTime) {
  Rope r;
  r.touch();
  double began = r.now();
  r.away();  // the game goes on wherever the student stands; the mop is to take the schoolmate only
  Npc_Mop& m = mop(*r.e);
  m.navMeshAgent->warp(where(r.j));
  hp::test::run(*r.e, 2);
  ASSERT_TRUE(r.j.isMop);
  ASSERT_TRUE(r.runUntil([&] { return r.studentSpeed() > 0; }, 6));
  EXPECT_NEAR(r.now() - began, 5, kFrameSlack);
  ASSERT_TRUE(r.runUntil([&] { return r.j.navMeshAgent->enabled(); }, 10));
  EXPECT_GE(r.now() - began, 5 - kFrameSlack);
  EXPECT_LE(r.now() - began, 9 + kFrameSlack);
}

TEST(NpcJumpRopeGone, DestroyedDuringAGameItLetsTheStudentGo) {
  Rope r;
  r.touch();
  ASSERT_EQ(r.studentSpeed(), 0);
  r.e->destroy(r.j.gameObject());
  EXPECT_GT(r.studentSpeed(), 0);
  r.run(1);
  EXPECT_FALSE(director().IsOver());
}

TEST(NpcJumpRopeGone, AStudentDestroyedDuringTheRushEndsIt) {
  Rope r;
  r.touch({3, 0, 0});
  ASSERT_EQ(r.j.currentState, DuruVozaState::StudentRush);
  r.e->destroy(student().gameObject());
  EXPECT_EQ(r.j.currentState, DuruVozaState::MovePoints);
  EXPECT_FALSE(r.j.rushCoroutine);
  r.run(1);
}

}  // namespace

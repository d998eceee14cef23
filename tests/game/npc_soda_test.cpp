// The soda schoolmate and its shot in a real "Game" scene: called in and sent away by the room's
// entrance, shooting only along a clear line of at most 15 units, the spray window for the shot's
// time, leaving 3 s after a shot, and neither a second shot nor a new room cut short by an old timer.
#include <gtest/gtest.h>

#include "game/gameplay/RoomEnter.h"
#include "tests/game/npc_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

constexpr double kFrameSlack = 0.05;

struct Room : NpcLevel {
  explicit Room(int percent = 100, std::uint64_t seed = 1) : NpcLevel(kNpcRoom, {}, seed) {
    soda().shootRandomPersent = percent;
    putTeacher(roomCell(3, 1));  // in the hall, out of every zone
  }
  RoomEnter& entrance() const { return *e->find("RoomEnter 0")->getComponent<RoomEnter>(); }
  bool shown() const { return hud().sprayWindow->activeSelf(); }
  // The teacher comes to `p` and stays a few physics steps.
  void teacherTo(Vec3 p) {
    putTeacher(p);
    run(0.1);
  }
  // The schoolmate stands at `at` and the teacher comes to `teacherAt`.
  void face(Vec3 at, Vec3 teacherAt) {
    soda().MY_Enable(at);
    hp::test::run(*e, 1);
    teacherTo(teacherAt);
  }
  void leaveZone() { putTeacher(roomCell(3, 1)); }
  // Long enough for a shot to fly the three cells (7.5 units) from the schoolmate at column 8 to the
  // teacher at column 11.
  static double hitWithin() { return 7.5 / shot().speed + 0.5; }
};

TEST(NpcSodaRoom, TheEntranceCallsItInAndSendsItAwayWhenTheStudentLeaves) {
  Room r;
  EXPECT_FALSE(soda().gameObject().activeSelf());
  r.entrance().MY_Enter();
  ASSERT_TRUE(soda().gameObject().activeSelf());
  EXPECT_EQ(where(soda()), r.entrance().transform().children().front()->position());  // its soda point
  r.entrance().MY_Enter();
  EXPECT_FALSE(soda().gameObject().activeSelf());
  EXPECT_FALSE(r.entrance().gameObject().activeSelf());
}

// Along a row of the room, 7.5 units from the schoolmate; the hall lies behind the wall at column 6.
TEST(NpcSodaAim, ShootsOnlyOnceTheLineIsClearHoweverLongTheTeacherStays) {
  Room r;
  r.face(roomCell(7, 4), roomCell(4, 4));  // behind the wall, inside the zone
  r.run(1);
  EXPECT_TRUE(soda().isShoot) << "decided, waiting for a clear line";
  EXPECT_FALSE(shot().IsFlying());
  r.teacherTo(roomCell(10, 4));  // into the room: still in the zone, now in sight
  EXPECT_TRUE(shot().IsFlying());
  EXPECT_FALSE(soda().isShoot);
  r.run(0.5);
  EXPECT_FALSE(soda().isShoot) << "one shot per entry";
}

TEST(NpcSodaAim, NoShotAtATeacherFartherThanFifteenUnits) {
  Room r;
  soda().gameObject().find("Npc_Zone")->getComponent<hp::SphereCollider>()->setRadius(30);
  r.face(roomCell(7, 3), roomCell(14, 3));  // 17.5 units
  r.run(0.5);
  EXPECT_FALSE(shot().IsFlying());
  r.teacherTo(roomCell(12, 3));  // 12.5
  EXPECT_TRUE(shot().IsFlying());
}

TEST(NpcSodaChance, ZeroPercentNeverShootsAHundredShootsAtEveryEntry) {
  struct Case {
    int percent;
    int shots;
  };
  for (Case c : {Case{0, 0}, Case{100, 6}}) {
    Room r(c.percent);
    int shots = 0;
    for (int entry = 0; entry < 6; ++entry) {
      r.face(roomCell(8, 3), roomCell(11, 3));
      shots += soda().isInvoking("MY_Disable");  // a shot sends it away 3 s later
      r.leaveZone();
    }
    EXPECT_EQ(shots, c.shots) << c.percent << "%";
  }
}

TEST(NpcSodaSpray, AHitShowsTheWindowUntilTheShotsTimeAndTheSchoolmateLeavesThreeSecondsAfter) {
  Room r;
  shot().shootTime = Npc_DOdivStudent::kLeaveAfterShot - 0.5f;  // the test's own: the window goes first
  soda().MY_Enable(roomCell(8, 3));
  r.putTeacher(roomCell(11, 3));
  ASSERT_TRUE(r.runUntil([] { return shot().IsFlying(); }, 0.1));
  double shotAt = r.now();
  Vec3 teacherAt = where(teacher());
  ASSERT_TRUE(r.runUntil([&] { return r.shown(); }, Room::hitWithin()));
  EXPECT_FALSE(shot().spraySprite->activeSelf());
  EXPECT_LT(hp::distance(where(teacher()), teacherAt), 0.1f) << "a splash, not a push";
  ASSERT_TRUE(r.runUntil([&] { return !r.shown(); }, shot().shootTime + 1));
  EXPECT_NEAR(r.now() - shotAt, shot().shootTime, kFrameSlack);
  EXPECT_LT(hp::distance(where(teacher()), teacherAt), 0.3f) << "pushed by the rest of the flight";
  EXPECT_FALSE(shot().gameObject().activeSelf());
  EXPECT_TRUE(shot().spraySprite->activeSelf());
  EXPECT_TRUE(soda().gameObject().activeSelf());
  ASSERT_TRUE(r.runUntil([&] { return !soda().gameObject().activeSelf(); }, 1));
  EXPECT_NEAR(r.now() - shotAt, Npc_DOdivStudent::kLeaveAfterShot, kFrameSlack);
}

TEST(NpcSodaSpray, AMissShowsNothing) {
  Room r;
  r.face(roomCell(8, 3), roomCell(11, 3));
  ASSERT_TRUE(shot().IsFlying());
  r.putTeacher(roomCell(11, 1));  // out of the line before the soda gets there
  EXPECT_FALSE(r.runUntil([&] { return r.shown(); }, shot().shootTime + 0.1));
}

// A second shot during a flight gets its own full time, and its window is not closed by the first.
TEST(NpcSodaSpray, ANewShotIsNotCutShortByTheFirstOnesEnd) {
  Room r;
  r.putTeacher(roomCell(11, 3));
  Vec3 from = roomCell(8, 3) + Vec3{0, 1, 0};
  shot().MY_Shoot(from, {1, 0, 0});
  double first = r.now();
  r.run(shot().shootTime * 0.6);
  shot().MY_Shoot(from, {1, 0, 0});
  double second = r.now();
  ASSERT_TRUE(r.runUntil([&] { return r.shown(); }, Room::hitWithin()));
  r.runUntil([] { return false; }, first + shot().shootTime + 0.2 - r.now());
  EXPECT_TRUE(shot().gameObject().activeSelf()) << "the first shot's end came";
  EXPECT_TRUE(r.shown());
  ASSERT_TRUE(r.runUntil([&] { return !shot().gameObject().activeSelf(); }, shot().shootTime + 1));
  EXPECT_NEAR(r.now() - second, shot().shootTime, kFrameSlack);
  EXPECT_FALSE(r.shown());
}

// Sent to a new room a second after a shot, it stays there: the shot's departure is called off.
TEST(NpcSodaRoom, ANewRoomCallsOffTheDepartureAfterAShot) {
  Room r;
  r.face(roomCell(8, 3), roomCell(11, 3));
  ASSERT_TRUE(soda().isInvoking("MY_Disable"));
  r.run(1);
  soda().MY_Enable(roomCell(14, 5));
  r.run(3);
  EXPECT_TRUE(soda().gameObject().activeSelf());
  EXPECT_EQ(where(soda()), roomCell(14, 5));
}

TEST(NpcSodaSpray, AShotDestroyedInFlightTakesItsWindowAlong) {
  Room r;
  r.face(roomCell(8, 3), roomCell(11, 3));
  ASSERT_TRUE(r.runUntil([&] { return r.shown(); }, Room::hitWithin()));
  r.e->destroy(shot().gameObject());
  EXPECT_FALSE(r.shown());
}

}  // namespace

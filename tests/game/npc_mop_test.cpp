// The mop in a real "Game" scene: its rest times by difficulty, its trips of four waypoints and back
// home, and the teacher, the student and the jump-rope schoolmate it carries and lets go, also when
// the mop itself is destroyed or switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/gfx/mesh.h"
#include "tests/game/npc_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

hp::GameObject& carrier(Npc_Mop& m) { return *m.tformParent; }
Vec3 home(Npc_Mop& m) { return m.homePosition->transform().position(); }

bool wholeSecond(double t) { return std::fabs(t - std::round(t)) < 0.05; }

// Speed mode 2 plays the rest at twice the pace: the times are game time.
TEST(NpcMopTimer, TheFirstTripStartsAfterAWholeNumberOfSecondsInTheDifficultysRange) {
  for (int d = 0; d < 3; ++d) {
    std::set<int> starts;
    GameplayManager::MinMax range;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      NpcLevel l(kNpcHall, {.difficulty = d, .speedMode = 2}, seed);
      Npc_Mop& m = mop(*l.e);
      range = GameplayManager::This()->mopMinMaxTimer[std::size_t(d)];
      EXPECT_EQ(m.minMaxTimer.x, range.x);
      EXPECT_EQ(m.minMaxTimer.y, range.y);
      EXPECT_FALSE(m.audioSource->enabled());
      l.runUntil([&] { return m.currentState != MopState::None; }, range.y + 1);
      ASSERT_EQ(m.currentState, MopState::MovePoints) << "difficulty " << d;
      double t = l.now() - 1.0 / 30;  // the mop started in the first frame, 1/30 s of game time in
      EXPECT_TRUE(wholeSecond(t)) << t;
      starts.insert(int(std::round(t)));
      EXPECT_TRUE(m.audioSource->enabled());
    }
    EXPECT_GE(*starts.begin(), range.x) << "difficulty " << d;
    EXPECT_LT(*starts.rbegin(), range.y) << "difficulty " << d;
  }
}

struct Trip {
  std::vector<Vec3> waypoints;  // in the order it aimed at them
  double restSeconds = 0;
};

// Follows one trip from its start to the start of the next one.
Trip followTrip(NpcLevel& l, Npc_Mop& m) {
  Trip trip;
  EXPECT_EQ(m.currentState, MopState::MovePoints);
  EXPECT_EQ(m.pointsLeft, 3);
  trip.waypoints.push_back(m.route.aimPoint);
  l.runUntil(
      [&] {
        EXPECT_TRUE(m.audioSource->enabled());
        if (m.currentState == MopState::MoveHome) return true;
        if (m.route.aimPoint != trip.waypoints.back()) {
          EXPECT_LT(hp::distance(where(m), trip.waypoints.back()), 1.2f) << "left before it got there";
          trip.waypoints.push_back(m.route.aimPoint);
        }
        return false;
      },
      120);
  EXPECT_EQ(m.route.aimPoint, home(m));
  EXPECT_TRUE(l.runUntil([&] { return m.IsResting(); }, 60));
  EXPECT_LT(hp::distance(where(m), home(m)), 1.2f);
  EXPECT_FALSE(m.audioSource->enabled());
  double restedAt = l.now();
  EXPECT_TRUE(l.runUntil([&] { return m.currentState == MopState::MovePoints; }, 60));
  trip.restSeconds = l.now() - restedAt;
  return trip;
}

// The home marker is reported again at every physics step while the mop rests in it; each rest is
// still one drawn time, and each trip four waypoints.
TEST(NpcMopTrip, FourWaypointsNeverTheSameTwiceInARowThenHomeAndARestInRange) {
  NpcLevel l(kNpcHall, {.difficulty = 2, .speedMode = 2});
  Npc_Mop& m = mop(*l.e);
  l.putStudent(hallCell(17, 1));  // off its route: a student it carried would walk off and end the game
  m.cancelInvoke("MY_EnableMop");
  m.navMeshAgent->speed = 10;
  m.MY_EnableMop();
  for (int t = 0; t < 2; ++t) {
    Trip trip = followTrip(l, m);
    ASSERT_EQ(trip.waypoints.size(), 4u) << "trip " << t;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NE(std::find(m.route.movingPoints.begin(), m.route.movingPoints.end(), trip.waypoints[i]),
                m.route.movingPoints.end());
      if (i) {
        EXPECT_NE(trip.waypoints[i], trip.waypoints[i - 1]);
      }
    }
    EXPECT_GE(trip.restSeconds, m.minMaxTimer.x - 0.05) << "trip " << t;
    EXPECT_LT(trip.restSeconds, m.minMaxTimer.y - 1 + 0.05) << "trip " << t;
  }
}

// Standing in its one waypoint, the mop hears it again at every step: the trip's four visits are all
// there, and it goes home.
TEST(NpcMopTrip, ARouteOfOnePointIsStillATripAndHome) {
  std::string text = kNpcHall;
  text.replace(text.find("mop.route = N P Q T"), 19, "mop.route = P");
  NpcLevel l(text, {.speedMode = 2});
  Npc_Mop& m = mop(*l.e);
  l.putStudent(hallCell(17, 1));
  m.cancelInvoke("MY_EnableMop");
  m.MY_EnableMop();
  EXPECT_EQ(m.route.aimPoint, hallCell(15, 3));
  ASSERT_TRUE(l.runUntil([&] { return m.IsResting(); }, 60));
  EXPECT_LT(hp::distance(where(m), home(m)), 1.2f);
}

// The three kinds of rider, each put into the zone of a mop standing at home (it has not set out yet).
enum class Rider { Teacher, Student, JumpRope };

struct Riding {
  NpcLevel& l;
  Npc_Mop& m;
  Rider r;
  hp::GameObject& object() const {
    switch (r) {
      case Rider::Teacher: return teacher().gameObject();
      case Rider::Student: return student().gameObject();
      case Rider::JumpRope: break;
    }
    return jumpRope(*l.e).gameObject();
  }
  // Each from its own side, so the teacher meets the student only once the mop holds it (a touch
  // that counts for nothing then).
  void enterZone() const {
    switch (r) {
      case Rider::Teacher: l.putTeacher(home(m) + Vec3{0.6f, 0, 0}); return;
      case Rider::Student: l.putStudent(home(m) + Vec3{-0.6f, 0, 0}); return;
      case Rider::JumpRope: break;
    }
    jumpRope(*l.e).navMeshAgent->warp(home(m) + Vec3{0, 0, 0.6f});
    hp::test::run(*l.e, 2);
  }
  void leaveZone() const {
    object().transform().setPosition(where(m) + Vec3{0, 0, 5});
    hp::test::run(*l.e, 2);
  }
};

TEST(NpcMopCarry, EachRiderIsCarriedAlongAndLetGoWhenItLeavesTheZone) {
  for (Rider r : {Rider::Teacher, Rider::Student, Rider::JumpRope}) {
    NpcLevel l(kNpcHall);
    Npc_Mop& m = mop(*l.e);
    Riding ride{l, m, r};
    SCOPED_TRACE(int(r));
    const float walkSpeed = teacher().currentSpeed;
    ride.enterZone();
    ASSERT_EQ(ride.object().parent(), &carrier(m));
    switch (r) {
      case Rider::Teacher:
        EXPECT_FLOAT_EQ(teacher().currentSpeed, walkSpeed * 0.5f);
        break;
      case Rider::Student:
        EXPECT_TRUE(student().IsMop());
        EXPECT_EQ(student().navMeshAgent->speed, 0);
        EXPECT_EQ(where(student()), carrier(m).transform().position());
        break;
      case Rider::JumpRope:
        EXPECT_TRUE(jumpRope(*l.e).isMop);
        EXPECT_FALSE(jumpRope(*l.e).navMeshAgent->enabled());
        EXPECT_EQ(where(jumpRope(*l.e)), carrier(m).transform().position());
        break;
    }
    Vec3 onCarrier = carrier(m).transform().inverseTransformPoint(ride.object().transform().position());
    m.navMeshAgent->setDestination(home(m) + Vec3{0, 0, -2.5f});
    l.run(1);
    EXPECT_GT(hp::distance(where(m), home(m)), 1.0f);
    Vec3 nowOnCarrier = carrier(m).transform().inverseTransformPoint(ride.object().transform().position());
    EXPECT_LT(hp::distance(nowOnCarrier, onCarrier), 0.05f) << "carried along";

    ride.leaveZone();
    EXPECT_EQ(ride.object().parent(), nullptr);
    switch (r) {
      case Rider::Teacher:
        EXPECT_FLOAT_EQ(teacher().currentSpeed, walkSpeed);
        break;
      case Rider::Student:
        EXPECT_FALSE(student().isInvoking("ActivateNavAgent"));
        EXPECT_TRUE(student().navMeshAgent->enabled());
        break;
      case Rider::JumpRope: {
        Npc_DuruVoza& j = jumpRope(*l.e);
        EXPECT_TRUE(j.navMeshAgent->enabled());
        EXPECT_EQ(j.currentState, DuruVozaState::MovePoints);
        EXPECT_FALSE(j.npcZone->activeSelf());
        EXPECT_TRUE(j.isInvoking("RelaxEnd"));
        break;
      }
    }
  }
}

TEST(NpcMopCarry, TheTeacherInTheZoneKeepsTheCameraCheckedEveryStep) {
  NpcLevel l(kNpcHall);
  Npc_Mop& m = mop(*l.e);
  l.putTeacher(home(m));
  auto& anim = *director().cameraMove->anim;
  anim.setFloat("Distance", -99);
  hp::test::run(*l.e, 3);
  EXPECT_NE(anim.getFloat("Distance"), -99);
}

TEST(NpcMopCarry, TheJumpRopeSchoolmateIsLetGoFiveToNineSecondsAfterTheCatch) {
  std::set<int> carried;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    NpcLevel l(kNpcHall, {}, seed);
    Npc_Mop& m = mop(*l.e);
    Npc_DuruVoza& j = jumpRope(*l.e);
    m.cancelInvoke("MY_EnableMop");  // the mop stays at home, with the schoolmate in its zone
    Riding{l, m, Rider::JumpRope}.enterZone();
    double caught = l.now();
    ASSERT_TRUE(l.runUntil([&] { return j.navMeshAgent->enabled(); }, 10));
    carried.insert(int(std::round(l.now() - caught)));
    EXPECT_EQ(j.gameObject().parent(), nullptr);
  }
  EXPECT_GE(*carried.begin(), 5);
  EXPECT_LE(*carried.rbegin(), 9);
}

// Riders of a mop that goes are let go where they are, whatever takes the mop away.
TEST(NpcMopCarry, AMopDestroyedOrSwitchedOffLetsGoOfEveryRider) {
  enum class Gone { Destroyed, Deactivated, ComponentOff };
  for (Gone how : {Gone::Destroyed, Gone::Deactivated, Gone::ComponentOff}) {
    NpcLevel l(kNpcHall);
    Npc_Mop& m = mop(*l.e);
    SCOPED_TRACE(int(how));
    const float walkSpeed = teacher().currentSpeed;
    for (Rider r : {Rider::Student, Rider::JumpRope, Rider::Teacher}) Riding{l, m, r}.enterZone();
    ASSERT_EQ(carrier(m).transform().children().size(), 3u);
    if (how == Gone::Destroyed) l.e->destroy(m.gameObject());
    if (how == Gone::Deactivated) m.gameObject().setActive(false);
    if (how == Gone::ComponentOff) m.setEnabled(false);
    hp::test::run(*l.e, 3);
    ASSERT_NE(Sing_Game::This(), nullptr);
    ASSERT_TRUE(director().teacherContr) << "the teacher went with the mop";
    EXPECT_EQ(teacher().gameObject().parent(), nullptr);
    EXPECT_FLOAT_EQ(teacher().currentSpeed, walkSpeed);
    EXPECT_EQ(student().gameObject().parent(), nullptr);
    EXPECT_FALSE(student().IsMop());
    EXPECT_EQ(jumpRope(*l.e).gameObject().parent(), nullptr);
    EXPECT_TRUE(jumpRope(*l.e).navMeshAgent->enabled());
    EXPECT_FALSE(director().IsOver());
  }
}

// A rider destroyed in the zone is only forgotten: the mop goes on catching and letting go the others.
TEST(NpcMopCarry, ARiderDestroyedInTheZoneIsForgotten) {
  NpcLevel l(kNpcHall);
  Npc_Mop& m = mop(*l.e);
  Riding{l, m, Rider::JumpRope}.enterZone();
  l.e->destroy(jumpRope(*l.e).gameObject());
  hp::test::run(*l.e, 3);
  Riding{l, m, Rider::Teacher}.enterZone();
  EXPECT_EQ(teacher().gameObject().parent(), &carrier(m));
  m.gameObject().setActive(false);
  EXPECT_EQ(teacher().gameObject().parent(), nullptr);
  hp::test::run(*l.e, 3);
}

}  // namespace

// The student in a small level and in the school: its targets in order, exits and their locks, the
// extra notebook, stamina, room avoidance, the mop and jump-rope hooks (with small stand-ins for the
// NPCs), slow and freeze, and the catch.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/collider.h"
#include "game/gameplay/ExitWall.h"
#include "game/gameplay/RoomEnter.h"
#include "game/gameplay/point_choice.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

constexpr float kFrame = 1.0f / 60;

// Stand-ins for the two NPCs the student's side calls; the NPCs themselves come with their own issue.
class SodaStandIn : public IDOdiv {
 public:
  void MY_Enable(Vec3 p) override { enabled.push_back(p); }
  void MY_Disable() override { ++disabled; }
  std::vector<Vec3> enabled;
  int disabled = 0;
};

class JumpRopeStandIn : public IDuruVoza {
 public:
  void MY_GetPlay() override { ++plays; }
  int plays = 0;
};

struct Level {
  std::unique_ptr<hp::Engine> e;
  explicit Level(std::uint64_t seed = 1, const std::string& text = kChaseLevel) : e(startLevel(text, {}, seed)) {
    rule().UA_AutoToggleSwitch(false);  // the teacher stands unless a test moves it
  }
  // Collects the current target as the sensor would report it.
  void collectTarget() { student().MY_NotebookGet(student().CurrentTarget()); }
  void run(double seconds) { hp::test::runFor(*e, seconds); }
  void putTeacher(Vec3 p) {
    teacher().transform().setPosition(p);
    hp::test::run(*e, 3);
  }
};

float agentSpeed() { return student().navMeshAgent->speed; }
// Walking, or running while the teacher is near and stamina lasts.
float freeSpeed() { return student().IsDangerous() && student().IsStamina() ? student().staminaSpeed : student().speed; }

TEST(ChaseStudentTargets, FirstIsOneOfTheFirstTwoThenTheFirstRemainingThenAnyRemaining) {
  std::set<int> firsts;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    Level l(seed);
    auto points = student().RemainingTargets();
    ASSERT_EQ(points.size(), 3u);
    Vec3 first = student().CurrentTarget();
    int index = first == points[0] ? 0 : (first == points[1] ? 1 : 2);
    ASSERT_LT(index, 2) << seed;
    firsts.insert(index);
    ASSERT_TRUE(runUntil(*l.e, [] { return director().bookCount == 1; }, 20)) << seed;  // walked there
    EXPECT_EQ(student().CurrentTarget(), student().RemainingTargets()[0]) << seed;
    EXPECT_EQ(student().MarkerCount(), 2);
  }
  EXPECT_EQ(firsts, (std::set<int>{0, 1}));
}

TEST(ChaseStudentTargets, ReportsOfOtherPointsOrTheWrongPhaseChangeNothing) {
  Level l;
  Vec3 target = student().CurrentTarget();
  Vec3 other = student().RemainingTargets()[2];
  student().MY_NotebookGet(other);
  student().MY_GetExit(target, "0");
  EXPECT_EQ(director().bookCount, 0);
  EXPECT_EQ(student().MarkerCount(), 3);
  EXPECT_EQ(student().CurrentTarget(), target);
  for (int i = 0; i < 3; ++i) l.collectTarget();
  ASSERT_EQ(student().state, StudentState::ToExit);
  student().MY_NotebookGet(student().CurrentTarget());  // a notebook met on the way out
  EXPECT_EQ(director().bookCount, 3);
  EXPECT_EQ(student().MarkerCount(), 3);  // the three exits
}

// The next target can be a notebook the student already stands in: it is taken without leaving it.
TEST(ChaseStudentTargets, ATargetTheStudentAlreadyStandsInIsTaken) {
  Level l;
  auto points = student().RemainingTargets();
  Vec3 first = student().CurrentTarget();
  Vec3 next = first == points[0] ? points[1] : points[0];  // the first remaining once `first` is taken
  holdStudentAt(next);
  hp::test::run(*l.e, 3);
  ASSERT_EQ(director().bookCount, 0);
  l.collectTarget();
  ASSERT_EQ(student().CurrentTarget(), next);
  hp::test::run(*l.e, 3);
  EXPECT_EQ(director().bookCount, 2);
}

TEST(ChaseStudentExits, AllOpenAtTheLastNotebookTwoAreLockedBehindAndTheThirdLosesTheGame) {
  Level l;
  auto& walls = director().storyGame->exitWalls;
  auto closed = [&](std::size_t i) { return walls[i]->wallCollider->enabled() && walls[i]->wallRenderer->enabled(); };
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(closed(i));
  ASSERT_TRUE(runUntil(*l.e, [] { return student().state == StudentState::ToExit; }, 60));
  EXPECT_EQ(director().bookCount, 3);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(closed(i));
  std::vector<std::size_t> locked;
  bool over = runUntil(
      *l.e,
      [&] {
        if (l.e->scenes().activeScene().name != "Game") return true;
        for (std::size_t i = 0; i < 3; ++i)
          if (closed(i) && std::find(locked.begin(), locked.end(), i) == locked.end()) locked.push_back(i);
        return false;
      },
      90);
  ASSERT_TRUE(over);
  EXPECT_EQ(locked.size(), 2u);
  EXPECT_EQ(l.e->prefs().getInt("Game Result - Is Win", -1), 0);
  EXPECT_EQ(l.e->prefs().getInt("Game Result - Book Count", -1), 3);
}

TEST(ChaseStudentExits, WithOneExitReachingItLosesAtOnce) {
  const std::string oneExit = levelText({.settings = "name = One exit\n", .grid = R"(#######E#
#s.a.b.x#
#1.2.3..#
#########
)"});
  Level l(1, oneExit);
  l.collectTarget();
  l.collectTarget();
  ASSERT_EQ(student().state, StudentState::ToExit);
  student().MY_GetExit(student().CurrentTarget(), "0");
  EXPECT_TRUE(director().IsOver());
  EXPECT_EQ(l.e->prefs().getInt("Game Result - Is Win", -1), 0);
}

TEST(ChaseStudentNotebooks, TheExtraNotebookPutsTheOldestBackOrSaysWhyNot) {
  Level l;
  EXPECT_EQ(student().MY_AddNotebook(), "Error1");
  Vec3 oldest = student().CurrentTarget();
  l.collectTarget();
  Vec3 target = student().CurrentTarget();
  EXPECT_EQ(student().MY_AddNotebook(), "Success");
  EXPECT_EQ(student().CurrentTarget(), target);
  EXPECT_EQ(student().RemainingTargets().back(), oldest);
  EXPECT_EQ(student().MarkerCount(), 3);
  EXPECT_EQ(student().DefCountNote(), 4);
  EXPECT_EQ(student().textCountNotebooks->text, "4");
  EXPECT_EQ(student().MY_AddNotebook(), "Error1");  // the only collected one went back
  while (student().state == StudentState::ToNotebook) l.collectTarget();
  EXPECT_EQ(director().bookCount, 4);
  EXPECT_EQ(student().MY_AddNotebook(), "Error2");
}

// Danger and stamina as the director drives them: the teacher well inside the alarm distance, or well
// beyond it and its ten-unit band.
TEST(ChaseStudentStamina, RunsTenSecondsRefillsOnlyBelowFiveAndNotWhileInDanger) {
  auto e = startSchool();
  rule().UA_AutoToggleSwitch(false);
  Vec3 at = student().transform().position();
  holdStudentAt(at);
  const float near = float(director().visionDistance) / 2, far = float(director().visionDistance) + 30;
  auto teacherAt = [&](bool isNear) { teacher().transform().setPosition(at + Vec3{0, 0, isNear ? near : far}); };
  const float walk = student().speed, run = student().staminaSpeed;
  struct Phase {
    bool near;
    double seconds;
    float stamina;  // after the phase, within a frame's time
    float speed;
  };
  const Phase phases[] = {
      {false, 1, 10, walk},  // calm at full stamina
      {true, 4, 6, run},     // running
      {false, 3, 6, walk},   // calmed with 5 or more left: no refill
      {true, 7, 0, walk},    // runs out; walks on while still in danger
      {true, 2, 0, walk},    // no refill during danger
      {false, 3, 3, walk},   // refills one a second
      {false, 8, 10, walk},  // up to full
  };
  for (const Phase& p : phases) {
    teacherAt(p.near);
    hp::test::runFor(*e, p.seconds);
    EXPECT_NEAR(student().StaminaValue(), p.stamina, 0.05f) << (p.near ? "near" : "far") << " for " << p.seconds;
    EXPECT_FLOAT_EQ(agentSpeed(), p.speed) << (p.near ? "near" : "far") << " for " << p.seconds;
  }
}

TEST(ChaseStudentRooms, CloseToTheTeacherTheStudentShunsAnUnvisitedRoom) {
  struct Case {
    const char* name;
    bool teacherNear;
    int targetsLeft;
    bool turnsAway;
  };
  const Case cases[] = {
      {"teacher far", false, 3, false},
      {"teacher near", true, 3, true},
      {"teacher near, one target left", true, 1, false},
  };
  for (const Case& c : cases) {
    Level l;
    GameplayManager::This()->roomEnterMinDistance = 8;  // the test's own, for the places below
    auto& soda = l.e->createObject("Soda").addComponent<SodaStandIn>();
    director().npcDOdiv = &soda;
    while (student().MarkerCount() > c.targetsLeft) l.collectTarget();
    hp::GameObject& entrance = *l.e->find("RoomEnter 0");
    Vec3 inside = entrance.transform().position();
    l.putTeacher(c.teacherNear ? inside + Vec3{0, 0, 2.5f} : Vec3{3, 0, 3});
    holdStudentAt(inside + Vec3{0, 0, 5});  // outside the room first: the distance on the HUD is the real one
    hp::test::run(*l.e, 3);
    Vec3 target = student().CurrentTarget();
    holdStudentAt(inside);
    hp::test::run(*l.e, 3);
    EXPECT_EQ(student().CurrentTarget() != target, c.turnsAway) << c.name;
    EXPECT_EQ(entrance.getComponent<RoomEnter>()->IsEnter(), c.turnsAway) << c.name;
    ASSERT_EQ(soda.enabled.size(), c.turnsAway ? 0u : 1u) << c.name;
    if (!c.turnsAway) {  // the soda schoolmate stands at the room's soda point
      EXPECT_EQ(soda.enabled[0], entrance.transform().children().front()->position()) << c.name;
    }
  }
}

TEST(ChaseStudentRooms, TheSecondPassSendsTheSodaAwayAndRetiresTheEntrance) {
  Level l;
  GameplayManager::This()->roomEnterMinDistance = 8;  // the test's own: the teacher below is beyond it
  auto& soda = l.e->createObject("Soda").addComponent<SodaStandIn>();
  director().npcDOdiv = &soda;
  hp::GameObject& entrance = *l.e->find("RoomEnter 0");
  Vec3 inside = entrance.transform().position();
  l.putTeacher({3, 0, 3});  // far off: the student goes in
  for (Vec3 p : {inside, inside + Vec3{0, 0, 6}, inside}) {
    holdStudentAt(p);
    hp::test::run(*l.e, 3);
  }
  EXPECT_EQ(soda.enabled.size(), 1u);
  EXPECT_EQ(soda.disabled, 1);
  EXPECT_FALSE(entrance.activeSelf());
}

TEST(ChaseStudentRooms, WithoutTheSodaSchoolmateTheEntranceStillKeepsItsState) {
  Level l;
  hp::GameObject& entrance = *l.e->find("RoomEnter 0");
  entrance.getComponent<RoomEnter>()->MY_Enter();
  EXPECT_FALSE(entrance.getComponent<RoomEnter>()->IsEnter());
  entrance.getComponent<RoomEnter>()->MY_Enter();
  EXPECT_FALSE(entrance.activeSelf());
}

TEST(ChaseStudentMop, CarriedItStandsCannotBeCaughtAndIsLetGoAfterFiveToNineSeconds) {
  std::set<int> releases;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Level l(seed);
    hp::GameObject& carrier = l.e->createObject("Carrier");
    carrier.transform().setPosition({8, 0, 8});
    Vec3 target = student().CurrentTarget();
    student().MY_MopEnter(true, &carrier);
    EXPECT_EQ(agentSpeed(), 0);
    EXPECT_EQ(student().gameObject().parent(), &carrier);
    EXPECT_EQ(student().transform().position(), carrier.transform().position());
    l.putTeacher(carrier.transform().position());  // a touch while carried counts for nothing
    EXPECT_FALSE(director().IsOver());
    l.putTeacher({3, 0, 3});
    double t0 = l.e->time().time;
    ASSERT_TRUE(runUntil(*l.e, [] { return !student().IsMop(); }, 10));
    releases.insert(int(l.e->time().time - t0 + 0.5));
    EXPECT_EQ(student().gameObject().parent(), nullptr);
    EXPECT_TRUE(student().navMeshAgent->enabled());
    EXPECT_GT(agentSpeed(), 0);
    EXPECT_EQ(student().CurrentTarget(), target);
  }
  EXPECT_GE(*releases.begin(), 5);
  EXPECT_LE(*releases.rbegin(), 9);
}

TEST(ChaseStudentMop, LeavingTheZoneReleasesAtOnce) {
  Level l;
  hp::GameObject& carrier = l.e->createObject("Carrier");
  student().MY_MopEnter(true, &carrier);
  student().MY_MopEnter(false, nullptr);
  EXPECT_EQ(student().gameObject().parent(), nullptr);
  EXPECT_FALSE(student().isInvoking("ActivateNavAgent"));
  EXPECT_TRUE(student().navMeshAgent->enabled());
  EXPECT_EQ(agentSpeed(), freeSpeed());
}

TEST(ChaseStudentJumpRope, TouchingTheSchoolmateAsksForAGameAndAGameHoldsTheStudent) {
  Level l;
  auto& rope = l.e->createObject("JumpRope").addComponent<JumpRopeStandIn>();
  director().duruVoza = &rope;
  hp::GameObject& body = l.e->createObject("JumpRope Body");
  body.setTag("DuruVoza");
  body.transform().setPosition({12, 0, 12});
  body.addComponent<hp::BoxCollider>().setTrigger(true);
  holdStudentAt({12, 0, 12});
  hp::test::run(*l.e, 3);
  EXPECT_EQ(rope.plays, 1);
  student().MY_DuruVozaPlay(true);
  EXPECT_EQ(agentSpeed(), 0);
  student().MY_DuruVozaPlay(false);
  EXPECT_EQ(agentSpeed(), freeSpeed());
}

TEST(ChaseStudentBoosts, FreezeAndSlowEndWithTheFirstTimerAndSpeedsStopAtZero) {
  Level l;
  const auto& tuning = *GameplayManager::This();
  student().SetFreeze();
  l.run(tuning.boostFreezeTime / 2);
  student().SetFreeze();
  l.run(tuning.boostFreezeTime / 2 + 0.05);  // the first one's time is up
  EXPECT_FALSE(student().IsFreeze());
  student().SetSlow(true);  // the item: for the rest of the game
  l.run(1);
  student().SetSlow(false);  // a pick-up's timed slow on top ends; the item's stays
  l.run(tuning.boostSlowTime + 0.05);
  EXPECT_TRUE(student().IsSlow());
  GameplayManager::This()->boostSlowSpeedStudent = 50;
  student().SetSlow(true);
  EXPECT_EQ(agentSpeed(), 0);
}

TEST(ChaseCatch, TheTeacherSteppingIntoTheStudentWinsTheGame) {
  Level l;
  Vec3 t = teacher().transform().position();
  holdStudentAt(t + Vec3{0, 0, 2});  // straight ahead
  ASSERT_TRUE(runUntil(*l.e, [] { return rule().stepButton->interactable(); }, 5));
  director().rule->stepButton->onClick.invoke();
  ASSERT_TRUE(runUntil(*l.e, [&] { return l.e->scenes().activeScene().name == "Finish"; }, 2));
  EXPECT_EQ(l.e->prefs().getInt("Game Result - Is Win", -1), 1);
}

TEST(ChasePointChoice, ChoosesAmongTheOtherPointsAndNeverLoops) {
  hp::Random random(3);
  const Vec3 p{1, 0, 1}, q{2, 0, 2}, r{3, 0, 3};
  EXPECT_FALSE(hp::pickOtherPoint({}, p, random));
  EXPECT_FALSE(hp::pickOtherPoint({p}, p, random));
  EXPECT_FALSE(hp::pickOtherPoint({p, p + Vec3{1e-6f, 0, 0}}, p, random));  // the same point by identity
  for (int i = 0; i < 20; ++i) EXPECT_EQ(hp::pickOtherPoint({p, q}, p, random), 1u);
  std::set<std::size_t> seen;
  for (int i = 0; i < 50; ++i) seen.insert(*hp::pickOtherPoint({p, q, r}, p, random));
  EXPECT_EQ(seen, (std::set<std::size_t>{1, 2}));
}

}  // namespace

// The director in the real "Game" scene: start-up from the settings, the step-delay schedule, the
// per-frame arrow, "_Angle", distance and alarm band, speed mode 2, and the end of a game.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/gameplay/Rule.h"
#include "game/shell/GamePause.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

void expectNear(Vec3 a, Vec3 b, const char* what = "") {
  EXPECT_LT(hp::distance(a, b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                       << ", " << b.y << ", " << b.z << ")";
}

bool stepping() { return teacher().ruleAnim->getBool("isOn"); }

TEST(ChaseStart, DirectorCreatesTheManagerFromItsTemplateAndReadsTheSettings) {
  auto e = makeEngine(chasePrefs({.difficulty = 2, .speedMode = 2, .gifts = false}));
  hp::test::registerOffline(*e);
  ASSERT_EQ(e->find("MultiSceneManager"), nullptr);
  e->loadFirstScene("Game");
  ASSERT_NE(e->find("MultiSceneManager"), nullptr);  // made in the director's creation, before any start
  e->frame(1.0f / 60);
  EXPECT_EQ(e->time().timeScale, 2.0f);
  EXPECT_FALSE(director().giftsContainer->activeSelf());
  Vec3 hardSpawn = director().teacherSpawnPoints[2]->transform().position();
  expectNear(teacher().transform().position(), hardSpawn, "teacher");
  // ... looking the way the spawn faces, down the corridor rather than at a wall.
  expectNear(teacher().transform().forward(), director().teacherSpawnPoints[2]->transform().forward(), "facing");
  EXPECT_FLOAT_EQ(director().TeacherCurrentMoveDelay(), GameplayManager::This()->teacherSpeedHard[0]);
  // The first stop of the game, run by the director's own start, already put obstacle 1 at the spawn.
  expectNear(teacher().obstacleTFrom[1]->transform().position(), hardSpawn, "obstacle 1");
  EXPECT_EQ(director().IsOver(), false);
}

// An edited store can hold any difficulty: the by-difficulty arrays are read at the nearest end,
// while the delay table follows its own rule (only 0, 1 and 2 choose a table).
TEST(ChaseStart, DifficultyOutsideTheMenuValuesIsClampedForArraysOnly) {
  struct Case {
    int stored;
    int index;
  };
  for (Case c : {Case{-3, 0}, Case{7, 2}}) {
    auto e = startSchool({.difficulty = c.stored});
    auto& tuning = *GameplayManager::This();
    expectNear(teacher().transform().position(), director().teacherSpawnPoints[c.index]->transform().position(), "spawn");
    EXPECT_FLOAT_EQ(student().speed, tuning.studentSpeed[c.index]) << c.stored;
    EXPECT_FLOAT_EQ(director().TeacherCurrentMoveDelay(), 2.2f) << c.stored;  // the director's own table
  }
}

TEST(ChaseStart, SpeedModeOtherThanTwoPlaysAtNormalSpeed) {
  for (int stored : {0, -1, 1, 50}) {
    auto e = startSchool({.speedMode = stored});
    EXPECT_EQ(e->time().timeScale, 1.0f) << stored;
  }
}

// A pause held as "Game" loads (an ad shown at the scene load) outlasts the director's start, and its
// release gives the speed mode back.
TEST(ChaseStart, SpeedModeWaitsForAPauseHeldAtTheStart) {
  auto e = makeEngine(chasePrefs({.speedMode = 2}));
  hp::test::registerOffline(*e);
  auto& pause = e->system<GamePause>();
  pause.hold("AdsController");
  e->loadFirstScene("Game");
  e->frame(1.0f / 60);
  EXPECT_EQ(e->time().timeScale, 0.0f);
  pause.release("AdsController");
  EXPECT_EQ(e->time().timeScale, 2.0f);
}

TEST(ChaseDelays, EachNotebookPicksTheNextDelayAndTheEighthKeepsTheLast) {
  auto e = startSchool();
  const std::vector<float> table = GameplayManager::This()->teacherSpeedNormal;
  ASSERT_EQ(table.size(), 7u);
  EXPECT_FLOAT_EQ(director().TeacherCurrentMoveDelay(), table[0]);
  // The first notebook picks the first entry again, the seventh and the eighth the last.
  const int entry[] = {0, 1, 2, 3, 4, 5, 6, 6};
  for (int book = 1; book <= 8; ++book) {
    const float expected = table[std::size_t(entry[book - 1])];
    director().MY_NextBook();
    EXPECT_FLOAT_EQ(director().TeacherCurrentMoveDelay(), expected) << "after notebook " << book;
    EXPECT_FLOAT_EQ(rule().RuleSpeed(), 1 / expected) << "after notebook " << book;
    EXPECT_EQ(hud().BookCount(), book);
    EXPECT_EQ(hud().currentBookCount->text, std::to_string(book));
  }
}

TEST(ChaseDelays, NotebookDuringAStepStopsTheTeacherAndRefillsAfterOneSecond) {
  auto e = startSchool();
  auto* body = teacher().gameObject().getComponent<hp::Rigidbody>();
  ASSERT_TRUE(runUntil(*e, stepping, 5));  // the automatic first step
  director().MY_NextBook();
  EXPECT_FALSE(stepping());
  EXPECT_EQ(body->velocity(), Vec3(0));
  EXPECT_EQ(rule().FillValue(), 0);
  EXPECT_FALSE(rule().stepButton->interactable());
  hp::test::runFor(*e, 0.95);
  EXPECT_EQ(rule().FillValue(), 0);  // still in the one-second pause
  hp::test::runFor(*e, 0.1);
  EXPECT_GT(rule().FillValue(), 0);
}

// With the student held at a distance from the teacher, one frame of the director.
struct Distances {
  std::unique_ptr<hp::Engine> e = startSchool();
  Vec3 teacherAt = teacher().transform().position();
  void putStudent(float d) {
    holdStudentAt(teacherAt + Vec3{d, 0, 0});
    e->frame(1.0f / 60);
  }
};

TEST(ChaseAlarm, TheTenUnitBandChangesNothingAtEitherEdge) {
  Distances s;
  float v = float(director().visionDistance);
  struct Step {
    float distance;
    bool alarmed;
  };
  // From calm: only below v alarms; from alarmed: only above v + 10 calms.
  const Step steps[] = {{v + 20, false}, {v, false},          {v + 10, false},       {v - 0.01f, true}, {v, true},
                        {v + 10, true},  {v + 10.01f, false}, {v + 5, false},        {v - 0.5f, true}};
  for (Step st : steps) {
    s.putStudent(st.distance);
    EXPECT_EQ(student().IsDangerous(), st.alarmed) << st.distance;
    EXPECT_EQ(teacher().obstacle[0]->enabled(), st.alarmed) << st.distance;
    EXPECT_EQ(teacher().obstacle[1]->enabled(), st.alarmed) << st.distance;
    EXPECT_NEAR(hud().sliderDistance->value(), st.distance, 1e-3f);
  }
}

TEST(ChaseArrow, PointsFromTheTeacherTowardsTheStudent) {
  Distances s;
  teacher().transform().setEulerAngles({0, 30, 0});
  struct Case {
    float studentYaw;  // direction of the student from the teacher, world degrees
    float arrowYaw;
  };
  for (Case c : {Case{30, 0}, Case{120, 90}, Case{-60, -90}, Case{210, 180}}) {
    Vec3 dir = hp::fromEuler({0, c.studentYaw, 0}) * Vec3{0, 0, 5};
    holdStudentAt(s.teacherAt + dir);
    s.e->frame(1.0f / 60);
    Vec3 arrow = director().directionArrow->transform().localEulerAngles();
    EXPECT_NEAR(arrow.x, 90, 1e-3f);
    EXPECT_NEAR(std::fabs(hp::deltaAngle(arrow.y, c.arrowYaw)), 0, 1e-3f) << c.studentYaw;
  }
}

TEST(ChaseArrow, StudentMaterialAngleIsTheStudentsYaw) {
  Distances s;
  holdStudentAt(s.teacherAt + Vec3{30, 0, 0});
  student().transform().setEulerAngles({0, 135, 0});
  s.e->frame(1.0f / 60);
  EXPECT_NEAR(director().studentMat->getFloat("_Angle"), 135, 1e-3f);
  EXPECT_NEAR(director().studentMat->hueAngle, 135, 1e-3f);  // what the renderer turns the shirt by
}

// Speed mode 2 runs every timing at twice the rate: the one-second pause, the gauge and the step.
TEST(ChaseSpeedMode, TwoHalvesTheRealTimeOfThePauseTheGaugeAndTheStep) {
  double firstDelay = 0, moveTime = 0;
  auto realSeconds = [&](int mode) {
    auto e = startSchool({.speedMode = mode});
    firstDelay = GameplayManager::This()->teacherSpeedNormal[0];
    moveTime = director().teacherMoveTime;
    double began = e->time().unscaledTime;
    runUntil(*e, stepping, 10);
    double firstStep = e->time().unscaledTime - began;
    began = e->time().unscaledTime;
    runUntil(*e, [] { return !stepping(); }, 10);
    return std::pair{firstStep, e->time().unscaledTime - began};
  };
  auto [pause1, step1] = realSeconds(1);
  auto [pause2, step2] = realSeconds(2);
  const double frame = 1.0 / 60;
  EXPECT_NEAR(pause1, 1 + firstDelay, 2 * frame);  // the pause, then the first delay of the normal table
  EXPECT_NEAR(pause2, pause1 / 2, 2 * frame);
  EXPECT_NEAR(step1, moveTime, 2 * frame);
  EXPECT_NEAR(step2, step1 / 2, 2 * frame);
}

TEST(ChaseEnd, TheFirstEndWinsAndTheKeysAreWrittenOnceBeforeFinishLoads) {
  struct Case {
    const char* name;
    void (*ends)();
    int isWin;
  };
  const Case cases[] = {
      {"win then lose", [] { director().MY_Win(); director().MY_Lose(); }, 1},
      {"lose then win", [] { director().MY_Lose(); director().MY_Win(); }, 0},
      {"win twice", [] { director().MY_Win(); director().MY_Win(); }, 1},
  };
  for (const Case& c : cases) {
    auto e = startSchool();
    hp::test::runFor(*e, 3.5);
    int loads = 0;
    int winAtLoad = -1, timeAtLoad = -1;
    e->scenes().sceneLoaded.subscribe([&](const hp::SceneInfo& s) {
      if (s.name != "Finish") return;
      ++loads;
      winAtLoad = e->prefs().getInt("Game Result - Is Win", -1);
      timeAtLoad = e->prefs().getInt("Game Result - Time", -1);
    });
    hud().BookCount(4);
    c.ends();
    // A later frame's end call (the scene still stands until the frame ends) changes nothing either.
    e->frame(1.0f / 60);
    e->frame(1.0f / 60);
    EXPECT_EQ(loads, 1) << c.name;
    EXPECT_EQ(winAtLoad, c.isWin) << c.name;
    EXPECT_EQ(timeAtLoad, 3) << c.name;
    EXPECT_EQ(e->prefs().getInt("Game Result - Book Count", -1), 4) << c.name;
    EXPECT_EQ(e->scenes().activeScene().name, "Finish") << c.name;
  }
}

}  // namespace

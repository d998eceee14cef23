// Trigger enter / stay / exit: who hears them, how often, and what happens when a volume goes away
// while something is inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/physics/physics_scene.h"

namespace hp::test {
namespace {

std::vector<std::string> without(std::vector<std::string> log, const std::string& word) {
  std::erase_if(log, [&](const std::string& s) { return s.find(word) != std::string::npos; });
  return log;
}

// A static "Door" trigger at the origin and a "Student" that is carried through it along X.
struct DoorScene {
  std::vector<std::string> log;  // outlives the engine
  std::unique_ptr<Engine> e = makeEngine();
  GameObject& door = object(*e, "Door", {0, 0, 0}, "Door");
  GameObject* walker = nullptr;

  DoorScene() {
    addBox(door, {2, 2, 2}, true);
    door.addComponent<ContactLog>(log, true);
  }
  // Moves the walker to x, then one fixed step.
  void at(float x) {
    walker->transform().setPosition({x, 0, 0});
    step(*e);
  }
  void walkThrough() {
    for (float x = -3; x <= 3.01f; x += 0.25f) at(x);
  }
};

using Builder = std::function<GameObject&(Engine&)>;

struct WalkerKind {
  const char* name;
  Builder build;
};
void PrintTo(const WalkerKind& c, std::ostream* os) { *os << c.name; }

GameObject& kinematicCapsule(Engine& e) {
  GameObject& g = object(e, "Student", {-3, 0, 0}, "Student");
  g.addComponent<CapsuleCollider>().setRadius(0.3f);
  addBody(g, true);
  return g;
}

GameObject& dynamicSphere(Engine& e) {
  GameObject& g = object(e, "Student", {-3, 0, 0}, "Student");
  g.addComponent<SphereCollider>().setRadius(0.3f);
  addBody(g, false);
  return g;
}

// The sensor of a character: a trigger on a child of a kinematic body.
GameObject& sensorOnKinematicBody(Engine& e) {
  GameObject& g = object(e, "Student", {-3, 0, 0}, "Student");
  addBody(g, true);
  GameObject& sensor = e.createObject("Sensor", &g);
  sensor.setTag("Student");
  sensor.addComponent<SphereCollider>().setTrigger(true);
  return g;
}

class TriggerWalk : public ::testing::TestWithParam<WalkerKind> {};

TEST_P(TriggerWalk, EnterAndExitReachBothObjectsOnceWithStaysBetween) {
  DoorScene s;
  s.walker = &GetParam().build(*s.e);
  GameObject& hearer = s.walker->getComponentInChildren<Collider>()->gameObject();  // where the volume is
  hearer.addComponent<ContactLog>(s.log, true);
  s.walkThrough();

  const std::string who = hearer.name();
  auto count = [&](const std::string& entry) { return std::count(s.log.begin(), s.log.end(), entry); };
  EXPECT_EQ(without(s.log, "stay"), (std::vector<std::string>{"Door.enter(Student)", who + ".enter(Door)",
                                                              "Door.exit(Student)", who + ".exit(Door)"}));
  EXPECT_GE(count("Door.stay(Student)"), 8);
  EXPECT_EQ(count("Door.stay(Student)"), count(who + ".stay(Door)"));
  EXPECT_EQ(physics(*s.e).contactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Walkers, TriggerWalk,
                         ::testing::Values(WalkerKind{"KinematicCapsule", kinematicCapsule},
                                           WalkerKind{"DynamicSphere", dynamicSphere},
                                           WalkerKind{"SensorOnKinematicBody", sensorOnKinematicBody}),
                         [](const auto& info) { return std::string(info.param.name); });

// Something goes away while the student stands inside the door's volume.
struct Removal {
  const char* name;
  std::function<void(Engine&, GameObject& door, GameObject& student)> act;
  std::function<void(GameObject& door, GameObject& student)> undo;  // null when it cannot be undone
  std::vector<std::string> expected;                                // after the enters
};
void PrintTo(const Removal& c, std::ostream* os) { *os << c.name; }

Collider& colliderOf(GameObject& g) { return *g.getComponent<Collider>(); }

const Removal kRemovals[] = {
    {"StudentColliderDisabled",
     [](Engine&, GameObject&, GameObject& s) { colliderOf(s).setEnabled(false); },
     [](GameObject&, GameObject& s) { colliderOf(s).setEnabled(true); },
     {"Door.exit(Student)", "Student.exit(Door)"}},
    {"StudentDeactivated",
     [](Engine&, GameObject&, GameObject& s) { s.setActive(false); },
     [](GameObject&, GameObject& s) { s.setActive(true); },
     {"Door.exit(Student)", "Student.exit(Door)"}},
    {"StudentDestroyed", [](Engine& e, GameObject&, GameObject& s) { e.destroy(s); }, nullptr, {"Door.exit(Student)"}},
    {"StudentColliderDestroyed",
     [](Engine& e, GameObject&, GameObject& s) { e.destroy(colliderOf(s)); },
     nullptr,
     {"Door.exit(Student)", "Student.exit(Door)"}},
    {"DoorColliderDisabled",
     [](Engine&, GameObject& d, GameObject&) { colliderOf(d).setEnabled(false); },
     [](GameObject& d, GameObject&) { colliderOf(d).setEnabled(true); },
     {"Door.exit(Student)", "Student.exit(Door)"}},
    {"DoorDeactivated",
     [](Engine&, GameObject& d, GameObject&) { d.setActive(false); },
     [](GameObject& d, GameObject&) { d.setActive(true); },
     {"Door.exit(Student)", "Student.exit(Door)"}},
    {"DoorDestroyed", [](Engine& e, GameObject& d, GameObject&) { e.destroy(d); }, nullptr, {"Student.exit(Door)"}},
};

class RemovalInside : public ::testing::TestWithParam<Removal> {};

TEST_P(RemovalInside, ExitArrivesOnceAndNeverOnADestroyedObject) {
  DoorScene s;
  s.walker = &kinematicCapsule(*s.e);
  s.walker->addComponent<ContactLog>(s.log);
  s.at(0);
  ASSERT_EQ(without(s.log, "stay"), (std::vector<std::string>{"Door.enter(Student)", "Student.enter(Door)"}));
  s.log.clear();

  GetParam().act(*s.e, s.door, *s.walker);
  EXPECT_EQ(without(s.log, "stay"), GetParam().expected) << "delivered at once, from the removal";
  s.log.clear();
  for (int i = 0; i < 10; ++i) step(*s.e);
  EXPECT_EQ(without(s.log, "stay"), std::vector<std::string>{}) << "and never again";

  if (!GetParam().undo) return;
  GetParam().undo(s.door, *s.walker);
  step(*s.e);
  EXPECT_EQ(without(s.log, "stay"), (std::vector<std::string>{"Door.enter(Student)", "Student.enter(Door)"}))
      << "back inside: a new enter";
}

INSTANTIATE_TEST_SUITE_P(Removals, RemovalInside, ::testing::ValuesIn(kRemovals),
                         [](const auto& info) { return std::string(info.param.name); });

// The teacher uses up a pick-up inside its own enter call by switching the pick-up's object off.
TEST(TriggerHandlers, SwitchingTheOtherOffInsideEnterEndsThePairOnceForTheSidesThatHeardIt) {
  for (bool boostFirst : {true, false}) {
    SCOPED_TRACE(boostFirst ? "pick-up created first" : "teacher created first");
    std::vector<std::string> log;
    auto e = makeEngine();
    auto makeBoost = [&]() -> GameObject& {
      GameObject& g = object(*e, "Boost", {0, 0, 0}, "Boost");
      addBox(g, {1, 1, 1}, true);
      g.addComponent<ContactLog>(log);
      return g;
    };
    GameObject* boost = boostFirst ? &makeBoost() : nullptr;
    GameObject& teacher = object(*e, "Teacher", {-3, 0, 0}, "Teacher");
    teacher.addComponent<CapsuleCollider>();
    addBody(teacher, false).setVelocity({5, 0, 0});
    auto& teacherLog = teacher.addComponent<ContactLog>(log);
    if (!boost) boost = &makeBoost();
    teacherLog.onEnter = [](Collider& other) {
      if (other.gameObject().compareTag("Boost")) other.gameObject().setActive(false);
    };
    step(*e, 60);

    std::vector<std::string> expected = boostFirst
                                            ? std::vector<std::string>{"Boost.enter(Teacher)", "Teacher.enter(Boost)",
                                                                       "Boost.exit(Teacher)", "Teacher.exit(Boost)"}
                                            : std::vector<std::string>{"Teacher.enter(Boost)", "Teacher.exit(Boost)"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(boost->activeSelf());
  }
}

TEST(TriggerHandlers, PairsStartingInOneStepArriveInColliderOrderAndReplayTheSame) {
  auto play = [] {
    std::vector<std::string> log;
    auto e = makeEngine();
    for (const char* tag : {"Notebook", "RoomEnter", "ExitDoor"}) {
      GameObject& g = object(*e, tag, {0, 0, 0}, tag);
      addBox(g, {2, 2, 2}, true);
      g.addComponent<ContactLog>(log);
    }
    GameObject& student = kinematicCapsule(*e);
    student.addComponent<ContactLog>(log);
    student.transform().setPosition({0, 0, 0});
    step(*e);
    return log;
  };
  const auto first = play();
  EXPECT_EQ(first, (std::vector<std::string>{"Notebook.enter(Student)", "Student.enter(Notebook)",
                                             "RoomEnter.enter(Student)", "Student.enter(RoomEnter)",
                                             "ExitDoor.enter(Student)", "Student.enter(ExitDoor)"}));
  EXPECT_EQ(play(), first);
}

// A crowd: 16 doors and 17 students in one place start 272 pairs in one step (enough for the tracker's
// sort of many touches), still in collider order. The students come after the doors, so each door
// pairs with every student before the next door does.
TEST(TriggerHandlers, ManyPairsStartingInOneStepArriveInColliderOrder) {
  std::vector<std::string> log;
  auto e = makeEngine();
  const auto add = [&](const std::string& name, bool body) {
    GameObject& g = object(*e, name, {0, 0, 0}, name);
    addBox(g, {1, 1, 1}, !body);
    if (body) addBody(g, true);
    g.addComponent<ContactLog>(log);
  };
  for (int i = 0; i < 16; ++i) add("D" + std::to_string(i), false);
  for (int i = 0; i < 17; ++i) add("S" + std::to_string(i), true);
  step(*e);
  std::vector<std::string> expected;
  for (int d = 0; d < 16; ++d)
    for (int s = 0; s < 17; ++s) {
      const std::string door = "D" + std::to_string(d), student = "S" + std::to_string(s);
      expected.push_back(door + ".enter(" + student + ")");
      expected.push_back(student + ".enter(" + door + ")");
    }
  EXPECT_EQ(log, expected);
}

// Which overlapping pairs report at all.
struct PairCase {
  const char* name;
  std::function<void(GameObject& a, GameObject& b)> setUp;
  bool reports;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

const PairCase kPairs[] = {
    {"StaticTriggerAndStaticSolid",
     [](GameObject& a, GameObject& b) {
       addBox(a, {1, 1, 1}, true);
       addBox(b, {1, 1, 1});
     },
     false},
    {"TwoStaticTriggers",
     [](GameObject& a, GameObject& b) {
       addBox(a, {1, 1, 1}, true);
       addBox(b, {1, 1, 1}, true);
     },
     false},
    {"StaticTriggerAndKinematicBody",
     [](GameObject& a, GameObject& b) {
       addBox(a, {1, 1, 1}, true);
       addBox(b, {1, 1, 1});
       addBody(b, true);
     },
     true},
    {"StaticTriggerAndDynamicBody",
     [](GameObject& a, GameObject& b) {
       addBox(a, {1, 1, 1}, true);
       addBox(b, {1, 1, 1});
       addBody(b, false);
     },
     true},
    {"KinematicTriggerAndStaticSolid",
     [](GameObject& a, GameObject& b) {
       addBox(a, {1, 1, 1}, true);
       addBody(a, true);
       addBox(b, {1, 1, 1});
     },
     true},
    {"TwoKinematicTriggers",
     [](GameObject& a, GameObject& b) {
       addBox(a, {1, 1, 1}, true);
       addBody(a, true);
       addBox(b, {1, 1, 1}, true);
       addBody(b, true);
     },
     true},
    {"ABodyAndItsOwnTrigger",
     [](GameObject& a, GameObject& b) {
       addBody(a, true);
       addBox(a, {1, 1, 1});
       b.setParent(&a);
       addBox(b, {1, 1, 1}, true);
     },
     false},
};

class PairKinds : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairKinds, ReportOnlyWhenOneSideMovesWithABody) {
  std::vector<std::string> log;
  auto e = makeEngine();
  GameObject& a = object(*e, "A", {0, 0, 0}, "A");
  GameObject& b = object(*e, "B", {0.3f, 0, 0}, "B");
  GetParam().setUp(a, b);
  a.addComponent<ContactLog>(log);
  b.addComponent<ContactLog>(log);
  step(*e, 3);
  const std::vector<std::string> reported{"A.enter(B)", "B.enter(A)"};
  EXPECT_EQ(log, GetParam().reports ? reported : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairKinds, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// A volume slid along X towards a static trigger at the origin, a box of half size 1 or a ball of
// radius 1, in steps of 0.01: the touch starts at the first step where the two really overlap, not
// where they come near.
struct ReachCase {
  const char* name;
  std::function<void(GameObject&)> build;  // the mover, a kinematic body
  float reach;                             // how far its volume reaches ahead of its position
  const char* toucher = "Mover";           // the tag of the volume the door hears
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

const ReachCase kReaches[] = {
    {"Sphere", [](GameObject& g) { g.addComponent<SphereCollider>().setRadius(0.4f); }, 0.4f},
    {"Capsule", [](GameObject& g) { g.addComponent<CapsuleCollider>().setRadius(0.3f); }, 0.3f},
    {"Box", [](GameObject& g) { addBox(g, {1, 1, 1}); }, 0.5f},
    {"FarPartOfATwoPartBody",  // only the part ahead, 1.5 in front of the body's centre, reaches it
     [](GameObject& g) {
       for (float x : {1.5f, -1.5f}) {
         GameObject& part = g.engine().createObject(x > 0 ? "Front" : "Back", &g);
         part.setTag(part.name());
         part.transform().setLocalPosition({x, 0, 0});
         addBox(part, {0.5f, 0.5f, 0.5f});
       }
     },
     1.75f,
     "Front"},
};

class TriggerReach : public ::testing::TestWithParam<std::tuple<ReachCase, bool>> {};

TEST_P(TriggerReach, TheTouchStartsWhereTheVolumesOverlap) {
  const auto& [c, ballDoor] = GetParam();
  std::vector<std::string> log;
  auto e = makeEngine();
  GameObject& door = object(*e, "Door", {0, 0, 0}, "Door");
  if (ballDoor) {
    auto& ball = door.addComponent<SphereCollider>();
    ball.setRadius(1);
    ball.setTrigger(true);
  } else {
    addBox(door, {2, 2, 2}, true);
  }
  door.addComponent<ContactLog>(log);
  GameObject& mover = object(*e, "Mover", {-4, 0, 0}, "Mover");
  addBody(mover, true);
  c.build(mover);
  float enteredAt = 0;
  for (float x = -4; x < 0 && log.empty(); x += 0.01f) {
    mover.transform().setPosition({x, 0, 0});
    step(*e);
    enteredAt = x;
  }
  ASSERT_EQ(log, std::vector<std::string>{"Door.enter(" + std::string(c.toucher) + ")"});
  EXPECT_NEAR(enteredAt + c.reach, -1.0f, 0.015f);
}

INSTANTIATE_TEST_SUITE_P(Volumes, TriggerReach, ::testing::Combine(::testing::ValuesIn(kReaches), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "IntoABall" : "IntoABox");
                         });

// Three moving volumes overlapping at the origin, on layers 8, 9 and 0; layers 8 and 9 may not touch.
TEST(LayerRules, LayersThatMayNotTouchNeverPairAndTheOthersStillDo) {
  std::vector<std::string> log;
  auto e = makeEngine();
  physics(*e).setLayersTouch(8, 9, false);
  EXPECT_FALSE(physics(*e).layersTouch(9, 8));
  EXPECT_TRUE(physics(*e).layersTouch(8, 8));
  for (auto [name, layer] : {std::pair{"A", 8}, std::pair{"B", 9}, std::pair{"C", 0}}) {
    GameObject& g = object(*e, name, {0, 0, 0}, name);
    g.setLayer(layer);
    addBox(g, {1, 1, 1}, true);
    addBody(g, true);
    g.addComponent<ContactLog>(log);
  }
  step(*e, 2);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"A.enter(C)", "B.enter(C)", "C.enter(A)", "C.enter(B)"}));

  physics(*e).setLayersTouch(8, 9, true);  // acts on pairs that come together from now on
  GameObject& late = object(*e, "D", {0, 0, 0}, "D");
  late.setLayer(9);
  addBox(late, {1, 1, 1}, true);
  addBody(late, true);
  log.clear();
  step(*e);
  EXPECT_NE(std::find(log.begin(), log.end(), "A.enter(D)"), log.end());
}

TEST(TriggerFlag, TurningAColliderIntoATriggerEndsItsCollisionAndStartsATouch) {
  std::vector<std::string> log;
  auto e = makeEngine();
  GameObject& wall = object(*e, "Wall", {0, 0, 0}, "Wall");
  auto& wallBox = addBox(wall, {1, 1, 1});
  GameObject& ball = object(*e, "Ball", {0.75f, 0, 0}, "Ball");  // just touching
  ball.addComponent<SphereCollider>().setRadius(0.25f);
  addBody(ball, false);
  ball.addComponent<ContactLog>(log);
  step(*e, 2);
  ASSERT_EQ(log, (std::vector<std::string>{"Ball.hit(Wall)"}));
  log.clear();
  wallBox.setTrigger(true);
  ball.transform().setPosition({0.5f, 0, 0});
  step(*e, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"Ball.leave(Wall)", "Ball.enter(Wall)"}));
}

}  // namespace
}  // namespace hp::test

namespace hp::test {
namespace {

TEST(TriggerScenes, LoadingAnotherSceneEndsItsPairsWithoutCalls) {
  std::vector<std::string> log;
  auto e = makeEngine();
  e->scenes().add("School", [&](Engine& en) {
    addBox(object(en, "Door", {0, 0, 0}, "Door"), {2, 2, 2}, true).gameObject().addComponent<ContactLog>(log);
    kinematicCapsule(en).transform().setPosition({0, 0, 0});
  });
  e->scenes().add("Menu", [](Engine&) {});
  ASSERT_TRUE(e->loadFirstScene("School"));
  step(*e);
  ASSERT_EQ(log, (std::vector<std::string>{"Door.enter(Student)"}));
  e->scenes().loadScene("Menu");
  step(*e, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"Door.enter(Student)"}));
  EXPECT_EQ(physics(*e).contactCount(), 0u);
  EXPECT_EQ(physics(*e).colliderCount(), 0u);
}

}  // namespace
}  // namespace hp::test

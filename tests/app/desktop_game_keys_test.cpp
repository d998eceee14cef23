// The "Game" scene as a desk player gets it, headless: keys that turn, step and pause, the figures
// and pictures in place of the placeholder boxes, and the camera riding its dolly behind the teacher.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gfx/camera_dolly.h"
#include "engine/gfx/figure.h"
#include "engine/ui/ui_system.h"
#include "game/input/key_controls.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;
using hp::Key;

float teacherYaw() { return teacher().transform().eulerAngles().y; }
float turnedSince(float yaw) { return hp::deltaAngle(yaw, teacherYaw()); }

struct Desk {
  std::unique_ptr<hp::Engine> e;
  explicit Desk(int controlTouch = 1) : e(startLevel(kChaseLevel, {.controlTouch = controlTouch})) {
    holdStudentAt(student().transform().position());
  }
  void hold(Key k) { e->input().pressKey(k); }
  void letGo(Key k) { e->input().releaseKey(k); }
  void tap(Key k) {
    hold(k);
    e->frame(1.0f / 60);
    letGo(k);
    e->frame(1.0f / 60);
  }
  void seconds(double s) { runFor(*e, s); }
};

struct TurnCase {
  const char* name;
  int controlTouch;
  std::vector<Key> keys;
  float degrees;  // after a second, at the default turn rate of 70 degrees a second
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class KeyTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(KeyTurns, AsTheSliderDoesInEitherControlMode) {
  const TurnCase& c = GetParam();
  Desk d(c.controlTouch);
  float before = teacherYaw();
  for (Key k : c.keys) d.hold(k);
  d.seconds(1);
  EXPECT_NEAR(turnedSince(before), c.degrees, 0.05f);
  for (Key k : c.keys) d.letGo(k);
  d.e->frame(1.0f / 60);
  float released = teacherYaw();
  d.seconds(0.5);
  EXPECT_NEAR(turnedSince(released), 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Desk, KeyTurns,
    ::testing::Values(TurnCase{"RightArrowWithTheDragPanel", 1, {Key::Right}, 70},
                      TurnCase{"DWithTheDragPanel", 1, {Key::D}, 70},
                      TurnCase{"LeftArrowWithTheSlider", 0, {Key::Left}, -70},
                      TurnCase{"AWithTheSlider", 0, {Key::A}, -70},
                      TurnCase{"BothWaysAtOnce", 1, {Key::Left, Key::D}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A finger on the on-screen control and a key at once turn the teacher once, by the finger.
TEST(DeskKeys, AFingerOnTheControlWins) {
  {
    Desk d(1);
    float before = teacherYaw();
    d.e->input().pointer({hp::PointerPhase::Down, {640, 360}});  // pressed, not moving: a turn of 0
    d.hold(Key::Right);
    d.seconds(1);
    EXPECT_NEAR(turnedSince(before), 0, 1e-4f);
  }
  {
    Desk d(0);
    hp::GameObject& slider = director().joystickX->gameObject();
    auto rect = d.e->system<hp::ui::UiSystem>().rectOf(slider);
    ASSERT_TRUE(rect);
    float before = teacherYaw();
    d.e->input().pointer({hp::PointerPhase::Down, rect->min + rect->size * hp::Vec2{0.9f, 0.5f}});
    d.hold(Key::Right);
    d.seconds(1);
    EXPECT_NEAR(turnedSince(before), 70, 0.05f);  // the slider's 70, not twice that
  }
}

// Space is a tap on the step button: nothing while the gauge fills, the step once it is full.
TEST(DeskKeys, SpaceStepsOnlyWhenTheStepButtonIsUsable) {
  Desk d;
  rule().UA_AutoToggleSwitch(false);
  d.seconds(1.2);  // the first pause is over; the gauge is filling
  ASSERT_FALSE(rule().stepButton->interactable());
  hp::Vec3 start = teacher().transform().position();
  d.tap(Key::Space);
  ASSERT_TRUE(runUntil(*d.e, [] { return rule().stepButton->interactable(); }, 5));
  d.seconds(0.5);
  EXPECT_LT(hp::distance(teacher().transform().position(), start), 1e-3f) << "the early tap was not kept";
  d.tap(Key::Space);
  d.seconds(0.2);
  EXPECT_GT(hp::distance(teacher().transform().position(), start), 0.3f);
}

// Escape opens the HUD's pause and closes it again. The pause window covers the step button, so
// Space behind it takes no step.
TEST(DeskKeys, EscapeOpensAndClosesThePauseAndSpaceWaitsBehindIt) {
  Desk d;
  hp::GameObject& canvas = hud().gameObject();
  rule().UA_AutoToggleSwitch(false);
  ASSERT_TRUE(runUntil(*d.e, [] { return rule().stepButton->interactable(); }, 5));  // full, waiting for a tap
  hp::Vec3 start = teacher().transform().position();
  d.tap(Key::Escape);
  EXPECT_EQ(d.e->time().timeScale, 0);
  hp::GameObject* menu = canvas.find("PauseMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->activeInHierarchy());
  d.tap(Key::Space);
  d.tap(Key::Escape);
  EXPECT_EQ(d.e->time().timeScale, 1);
  EXPECT_FALSE(menu->activeInHierarchy());
  d.seconds(0.3);
  EXPECT_LT(hp::distance(teacher().transform().position(), start), 1e-3f) << "a step was taken behind the pause";
}

TEST(DeskLook, TheCharactersAreFiguresTheStudentsWithTheDirectorsMaterial) {
  Desk d;
  for (auto [object, kind] : {std::pair{&teacher().gameObject(), "teacher"}, {&student().gameObject(), "student"}}) {
    auto* f = object->getComponent<hp::FigureRenderer>();
    ASSERT_NE(f, nullptr) << kind;
    EXPECT_EQ(f->kind, kind);
    EXPECT_TRUE(f->isActiveAndEnabled()) << kind;
    EXPECT_FALSE(object->getComponent<hp::MeshRenderer>()->isActiveAndEnabled()) << kind << ": the box is not drawn";
  }
  auto* f = student().gameObject().getComponent<hp::FigureRenderer>();
  EXPECT_EQ(f->material, director().studentMat);
  student().transform().setEulerAngles({0, 75, 0});
  d.e->frame(1.0f / 60);
  EXPECT_NEAR(f->material->getFloat("_Angle"), 75, 1e-3f);
  EXPECT_NEAR(f->material->hueAngle, 75, 1e-3f);
}

// The door of the test level is one cell in a wall running across the columns.
TEST(DeskLook, ADoorsPictureFillsItsDoorway) {
  Desk d;
  hp::GameObject& door = *d.e->find("Door 0");
  auto& sprite = *door.getComponent<hp::SpriteRenderer>();
  EXPECT_EQ(sprite.sprite, "door_closed");
  EXPECT_FALSE(sprite.billboard);
  EXPECT_FLOAT_EQ(sprite.size.x, 2.5f);  // the level's cell
  EXPECT_FLOAT_EQ(sprite.size.y, 3);     // its walls' height
  EXPECT_FLOAT_EQ(sprite.offset.y, 1.5f);
  EXPECT_FLOAT_EQ(sprite.yaw, 0);
}

// The arrow's picture points up its quad; laid flat over the teacher's head, that is at the student.
TEST(DeskLook, TheArrowLiesOverTheTeachersHeadPointingAtTheStudent) {
  Desk d;
  hp::GameObject& arrow = *director().directionArrow;
  hp::Transform& t = teacher().transform();
  for (hp::Vec3 side : {t.right(), -t.right(), t.forward(), -t.forward()}) {
    holdStudentAt(t.position() + side * 4.0f);
    d.e->frame(1.0f / 60);
    hp::Vec3 tip = arrow.transform().up();
    EXPECT_GT(glm::dot(tip, side), 0.99f) << side.x << "," << side.z;
    EXPECT_NEAR(arrow.transform().position().y - t.position().y, 2.05f, 1e-3f);
  }
  EXPECT_EQ(arrow.getComponent<hp::SpriteRenderer>()->sprite, "arrow");
}

hp::SpriteRenderer* pictureOf(hp::Engine& e, const std::string& name) {
  hp::GameObject* g = e.find(name);
  hp::GameObject* p = g ? g->find("Picture") : nullptr;
  return p ? p->getComponent<hp::SpriteRenderer>() : nullptr;
}

TEST(DeskLook, ANotebookShowsUntilTheStudentHasIt) {
  auto e = startLevel(kChaseLevel);
  std::vector<hp::SpriteRenderer*> books;
  for (const char* name : {"Notebook 0", "Notebook 1", "Notebook 2"}) {
    books.push_back(pictureOf(*e, name));
    ASSERT_NE(books.back(), nullptr) << name;
    EXPECT_EQ(books.back()->sprite, "notebook");
    EXPECT_TRUE(books.back()->isActiveAndEnabled()) << name;
  }
  ASSERT_TRUE(runUntil(*e, [] { return director().bookCount == 1; }, 30));
  e->frame(1.0f / 60);
  int shown = 0;
  for (auto* b : books) shown += b->isActiveAndEnabled();
  EXPECT_EQ(shown, 2);
  auto* gift = pictureOf(*e, "Boost 0");
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->sprite, "gift");
}

TEST(DeskCamera, RidesTheDollyBehindTheTeacherAtTheWrittenDistance) {
  Desk d;
  hp::GameObject& cam = *d.e->find("Main Camera");
  auto& dolly = *cam.getComponent<hp::CameraDolly>();
  hp::Animator& anim = *director().cameraMove->anim;
  EXPECT_EQ(dolly.animator.get(), &anim);
  EXPECT_GT(anim.getFloat("Distance"), dolly.minDistance) << "written before anyone steers";
  d.hold(Key::Right);
  d.seconds(1);
  d.letGo(Key::Right);
  d.seconds(1);  // eased all the way
  hp::Vec3 from = dolly.nearPoint->transform().position(), to = dolly.farPoint->transform().position();
  hp::Vec3 on = from + glm::normalize(to - from) * anim.getFloat("Distance");
  on.y = std::max(on.y, from.y + dolly.minRise);  // pulled in, it keeps over the teacher's head and arrow
  EXPECT_LT(hp::distance(cam.transform().position(), on), 0.01f);
  hp::Vec3 back = cam.transform().position() - teacher().transform().position();
  hp::Vec3 ahead = teacher().transform().forward();
  EXPECT_LT(back.x * ahead.x + back.z * ahead.z, -0.3f) << "behind the teacher after the turn";
  hp::Vec3 look = cam.transform().forward();
  EXPECT_GT(look.x * ahead.x + look.z * ahead.z, 0.9f) << "looking the teacher's way";
}

TEST(DeskCamera, TheTeacherIsNotDrawnWhileTheCameraIsInItsHead) {
  Desk d;
  rule().UA_AutoToggleSwitch(false);  // no step, so nothing but the test writes the distance
  auto& figure = *teacher().gameObject().getComponent<hp::FigureRenderer>();
  hp::Animator& anim = *director().cameraMove->anim;
  anim.setFloat("Distance", 0.2f);  // a wall right behind
  d.seconds(1);
  EXPECT_FALSE(figure.enabled());
  anim.setFloat("Distance", CameraMove::kFreeDistance);
  d.seconds(1);
  EXPECT_TRUE(figure.enabled());
}

}  // namespace

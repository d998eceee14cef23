// The game camera never looks out from inside the teacher's head or the direction arrow over it:
// not with a wall right behind the teacher, where the wall pulls the camera in, and not at any frame
// of a game the teacher bot plays in the school. It stays in front of the wall all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/gfx/camera_dolly.h"
#include "engine/physics/physics_world.h"
#include "game/bot/teacher_bot.h"
#include "tests/game/chase_fixture.h"

namespace {

using hp::Vec3;
using namespace hp::test;

// An upright cylinder around a point's vertical axis.
struct Volume {
  const char* name;
  Vec3 centre;
  float radius, halfHeight;
};

// The teacher's head, with its hair: 1.4 to 2.0 above its feet, 0.25 around it.
Volume head() { return {"the teacher's head", teacher().transform().position() + Vec3{0, 1.7f, 0}, 0.25f, 0.3f}; }

// The arrow lies flat: a square of its sprite's size turned about the vertical, a sheet of no depth.
Volume arrow() {
  const hp::GameObject& g = *director().directionArrow;
  const auto* sprite = g.getComponent<hp::SpriteRenderer>();
  return {"the direction arrow", g.transform().position(), std::max(sprite->size.x, sprite->size.y) * 0.7072f, 0};
}

hp::GameObject& camera() { return *director().cameraMove->gameObject().find("Main Camera"); }

// Where the camera is against `v`, when the camera's near plane reaches into it.
std::string inside(const Volume& v) {
  const hp::GameObject& cam = camera();
  const float margin = cam.getComponent<hp::Camera>()->nearPlane;
  const Vec3 p = cam.transform().position(), d = p - v.centre;
  if (std::hypot(d.x, d.z) > v.radius + margin || std::fabs(d.y) > v.halfHeight + margin) return {};
  std::ostringstream out;
  out << "the camera at (" << p.x << ", " << p.y << ", " << p.z << ") is inside " << v.name << " around (" << v.centre.x
      << ", " << v.centre.y << ", " << v.centre.z << "), dolly at " << cam.getComponent<hp::CameraDolly>()->distance();
  return out.str();
}

TEST(ChaseCamera, AWallRightBehindTheTeacherKeepsTheCameraOutOfTheHeadAndTheArrowAndInFrontOfTheWall) {
  for (float gap : {0.0f, 0.15f, 0.4f, 0.8f, 1.4f}) {
    SCOPED_TRACE(testing::Message() << "the teacher's back " << gap << " from the wall");
    auto e = startLevel(kChaseLevel);
    holdStudentAt(student().transform().position());
    rule().UA_AutoToggleSwitch(false);  // the teacher stands where the test puts it
    // Facing up the map, its back to the bottom wall: find the wall's face, then back up to it.
    teacher().transform().setEulerAngles({0, 0, 0});
    const Vec3 spawn = teacher().transform().position();
    auto wall = e->system<hp::PhysicsWorld>().raycast(spawn + Vec3{0, 1, 0}, {0, 0, -1}, 10);
    ASSERT_TRUE(wall);
    const float face = wall->point.z, radius = 0.4f;
    teacher().transform().setPosition({spawn.x, spawn.y, face + radius + gap});
    e->frame(1.0f / 60);  // the teacher's body follows it there
    director().cameraMove->MY_CheckDistance();
    runUntil(*e, [] { return false; }, 1.0);  // the dolly eases there
    EXPECT_EQ(inside(head()), "");
    EXPECT_EQ(inside(arrow()), "");
    EXPECT_GT(camera().transform().position().z, face + camera().getComponent<hp::Camera>()->nearPlane)
        << "the camera is in or behind the wall";
  }
}

TEST(ChaseCamera, NeverInsideTheHeadOrTheArrowAllThroughABotsGameInTheSchool) {
  auto e = startSchool({}, 5);
  e->createObject("bot").addComponent<hp::bot::TeacherBot>(5);
  float nearest = 1e9f;
  int frames = 0, faults = 0;
  for (; frames < 60 * 150 && e->scenes().activeScene().name == "Game"; ++frames) {
    e->frame(1.0f / 60);
    if (!Sing_Game::This()) break;
    nearest = std::min(nearest, camera().getComponent<hp::CameraDolly>()->distance());
    for (const Volume& v : {head(), arrow()})
      if (std::string at = inside(v); !at.empty() && ++faults <= 3) ADD_FAILURE() << "frame " << frames << ": " << at;
  }
  EXPECT_EQ(faults, 0) << "of " << frames << " frames";
  EXPECT_LT(nearest, 1.0f) << "no wall pulled the camera in; the game tested nothing";
}

}  // namespace

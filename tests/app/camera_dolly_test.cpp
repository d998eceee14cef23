// The camera rig follows the distance the game writes: at once on the first frame, eased after,
// never past either end of its line.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/gfx/camera_dolly.h"
#include "tests/support/engine_fixture.h"

namespace {

struct Rig {
  std::unique_ptr<hp::Engine> e = hp::test::makeEngine();
  hp::GameObject& nearPoint = e->createObject("Near");
  hp::GameObject& farPoint = e->createObject("Far");
  hp::GameObject& camera = e->createObject("Camera");
  hp::Animator& anim = e->createObject("Rig").addComponent<hp::Animator>();
  hp::CameraDolly& dolly = camera.addComponent<hp::CameraDolly>();

  Rig() {
    nearPoint.transform().setPosition({0, 2, 0});
    farPoint.transform().setPosition({0, 2, -2});  // a line 2 long, behind
    dolly.animator = &anim;
    dolly.nearPoint = &nearPoint;
    dolly.farPoint = &farPoint;
  }
};

struct DistanceCase {
  float written, shown;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.written << " -> " << c.shown; }

class DollyDistances : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DollyDistances, TheFirstFrameIsThereAtOnceOnTheLine) {
  Rig r;
  r.anim.setFloat("Distance", GetParam().written);
  hp::test::run(*r.e, 1);
  EXPECT_FLOAT_EQ(r.dolly.distance(), GetParam().shown);
  hp::Vec3 p = r.camera.transform().position();
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, -GetParam().shown, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Camera, DollyDistances,
                         ::testing::Values(DistanceCase{0.7f, 0.7f}, DistanceCase{1.6f, 1.6f},
                                           DistanceCase{5, 2},          // past the far point: the far point
                                           DistanceCase{-0.2f, 0.15f},  // a wall at the near point: the nearest allowed
                                           DistanceCase{0, 0.15f}));

// Pulled in along a line that climbs from the near point, it stays at least minRise over the near
// point; farther out, where the line is higher, the line alone places it.
TEST(CameraDolly, PulledInItRisesNoLowerThanMinRise) {
  Rig r;
  r.farPoint.transform().setPosition({0, 3.2f, -1.6f});  // a climbing line 2 long: 0.6 up per unit
  r.dolly.minRise = 0.6f;
  for (float d : {0.15f, 0.5f, 1.0f, 1.6f}) {
    r.anim.setFloat("Distance", d);
    r.dolly.smoothTime = 1e-6f;  // there at once
    hp::test::run(*r.e, 1);
    hp::Vec3 p = r.camera.transform().position();
    EXPECT_NEAR(p.z, -0.8f * d, 1e-4) << d;
    EXPECT_NEAR(p.y, std::max(2 + 0.6f * d, 2.6f), 1e-4) << d;
  }
}

TEST(CameraDolly, ChangesAreEasedWithoutOvershoot) {
  Rig r;
  r.anim.setFloat("Distance", 1.6f);
  hp::test::run(*r.e, 1);
  r.anim.setFloat("Distance", 0.7f);
  hp::test::run(*r.e, 1);
  float first = r.dolly.distance();
  EXPECT_LT(first, 1.6f);
  EXPECT_GT(first, 0.7f);  // one frame is not the whole way
  float last = first;
  for (int i = 0; i < 60; ++i) {
    hp::test::run(*r.e, 1);
    EXPECT_LE(r.dolly.distance(), last);
    EXPECT_GE(r.dolly.distance(), 0.7f);
    last = r.dolly.distance();
  }
  EXPECT_NEAR(last, 0.7f, 0.01f);  // within a second it has arrived
}

}  // namespace

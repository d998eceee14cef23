// The school's passive objects: the camera's ray, pick-up kinds drawn per game, the level holder's
// start, and the HUD clock.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/collider.h"
#include "game/gameplay/Boost.h"
#include "tests/game/chase_fixture.h"

namespace {

using namespace hp::test;
using hp::Vec3;

// A ray 2 units long from the near point up and back to the far point: a ceiling slab placed so the
// ray meets it `hitAt` units from the near point, or no slab.
TEST(ChaseCamera, TheRayDistanceLessHalfAUnitOrOnePointSixWithNoHit) {
  struct Case {
    float hitAt;  // < 0: nothing to hit
    float distance;
  };
  for (Case c : {Case{1.2f, 0.7f}, Case{0.3f, -0.2f}, Case{-1, 1.6f}, Case{2.5f, 1.6f}}) {
    auto e = startLevel(kChaseLevel);
    CameraMove& camera = *director().cameraMove;
    Vec3 near{40, 1.7f, 40};  // outside the level, clear of everything
    Vec3 dir = glm::normalize(Vec3{0, 1.2f, -1.6f});
    camera.nearPoint->transform().setPosition(near);
    camera.farPoint->transform().setPosition(near + dir * 2.0f);
    if (c.hitAt > 0) {
      hp::GameObject& ceiling = e->createObject("Ceiling");
      ceiling.transform().setPosition({near.x, near.y + dir.y * c.hitAt + 0.05f, near.z});
      ceiling.addComponent<hp::BoxCollider>().setSize({10, 0.1f, 10});
    }
    camera.MY_CheckDistance();
    EXPECT_NEAR(camera.anim->getFloat("Distance"), c.distance, 1e-3f) << c.hitAt;
  }
}

TEST(ChasePickups, EveryPickUpDrawsItsKindAtEachGameStart) {
  std::set<BoostType> all;
  std::set<std::vector<BoostType>> games;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    auto e = startSchool({}, seed);
    std::vector<BoostType> kinds;
    for (hp::Transform* p : director().giftsContainer->transform().children())
      kinds.push_back(p->gameObject().getComponent<Boost>()->type);
    all.insert(kinds.begin(), kinds.end());
    games.insert(kinds);
  }
  EXPECT_EQ(all.size(), 4u);
  EXPECT_GT(games.size(), 1u);
}

TEST(ChaseStory, StartClosesEveryExitAndSwitchesRoffsOn) {
  auto e = startSchool();
  for (auto& wall : director().storyGame->exitWalls) {
    EXPECT_TRUE(wall->wallCollider->enabled());
    EXPECT_TRUE(wall->wallRenderer->enabled());
  }
  EXPECT_TRUE(director().storyGame->roffs->activeSelf());
}

// Long frames (the longest the engine allows) make an hour quick to run.
TEST(ChaseClock, MinutesAndSecondsWithoutLeadingZerosAndNoHours) {
  auto e = startLevel(kChaseLevel);
  rule().UA_AutoToggleSwitch(false);
  holdStudentAt(student().transform().position());
  const float frame = 1.0f / 4;
  struct Mark {
    int seconds;
    const char *minute, *second;
  };
  for (Mark m : {Mark{59, "0", "59"}, Mark{60, "1", "0"}, Mark{61, "1", "1"}, Mark{3600, "60", "0"}}) {
    ASSERT_TRUE(runUntil(*e, [&] { return hud().timeCount == m.seconds; }, 4000, frame)) << m.seconds;
    EXPECT_EQ(hud().timerMinute->text, m.minute);
    EXPECT_EQ(hud().timerSecond->text, m.second);
  }
  EXPECT_NEAR(e->time().time, 3600, 0.5);  // the count keeps up with game time
}

}  // namespace

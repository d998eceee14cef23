// A headless walk through the built school: one agent goes from the student's start to every notebook
// point and then every exit in turn, meeting each target's trigger volume; the log says how long each
// leg took.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "scenes/level/level_builder.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::GameObject;
using hp::Ref;
using hp::Vec3;

class Sensor : public hp::Component {
 public:
  void onTriggerEnter(hp::Collider& other) override { met.push_back(&other.gameObject()); }
  std::vector<GameObject*> met;
};

struct Leg {
  std::string name;
  Ref<GameObject> target;
};

TEST(LevelWalk, AnAgentReachesEveryNotebookAndExitOfTheSchool) {
  auto engine = hp::test::makeEngine();
  auto level = hp::level::loadLevel(HP_SOURCE_DIR "/data/levels/school.txt");
  auto objects = hp::level::buildLevel(*engine, level);

  GameObject& walker = engine->createObject("Walker");
  walker.transform().setPosition(objects.studentStart->transform().position());
  walker.addComponent<hp::CapsuleCollider>().setRadius(0.4f);
  walker.addComponent<hp::Rigidbody>().setKinematic(true);
  auto& agent = walker.addComponent<hp::NavMeshAgent>();
  agent.speed = 3.5f;
  agent.radius = 0.4f;
  auto& sensor = walker.addComponent<Sensor>();

  std::vector<Leg> legs;
  for (std::size_t i = 0; i < objects.notebooks.size(); ++i)
    legs.push_back({std::string("notebook '") + level.notebooks[i].marker + "'", objects.notebooks[i]});
  for (std::size_t i = 0; i < objects.exits.size(); ++i)
    legs.push_back({std::string("exit '") + level.exits[i].marker + "'", objects.exits[i]});

  constexpr float kDt = 1.0f / 60;
  constexpr int kLegLimit = 120 * 60;  // two minutes of game time; the longest leg takes well under one
  double total = 0;
  for (const Leg& leg : legs) {
    Vec3 goal = leg.target->transform().position();
    ASSERT_TRUE(agent.setDestination(goal)) << leg.name;
    sensor.met.clear();
    auto wallStart = std::chrono::steady_clock::now();
    int frames = 0;
    auto flat = [](Vec3 v) { return hp::Vec3{v.x, 0, v.z}; };
    while (frames < kLegLimit && hp::distance(flat(walker.transform().position()), flat(goal)) > 0.1f) {
      engine->frame(kDt);
      ++frames;
    }
    double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    ASSERT_LT(frames, kLegLimit) << leg.name << " not reached";
    engine->frame(kDt);  // the contact of the last step is delivered
    EXPECT_NE(std::find(sensor.met.begin(), sensor.met.end(), leg.target.get()), sensor.met.end())
        << leg.name << ": its trigger volume was not met";
    char line[160];
    std::snprintf(line, sizeof line, "walk: to %s in %.2f s of game time (%d frames, %.1f ms)", leg.name.c_str(),
                  frames * kDt, frames, wallMs);
    hp::log::info(line);
    total += frames * kDt;
  }
  char summary[96];
  std::snprintf(summary, sizeof summary, "walk: %zu legs in %.1f s of game time", legs.size(), total);
  hp::log::info(summary);
}

}  // namespace

// The physics world at the size of the school: one step with its walls, characters and trigger
// volumes, and a burst of 1,000 ray casts such as the camera and the NPCs' line of sight make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using hp::Vec3;

// Hears every contact, as the game's handlers do, and does nothing with it.
class Listener : public hp::Component {
 public:
  void onTriggerEnter(hp::Collider&) override { ++calls; }
  void onTriggerStay(hp::Collider&) override { ++calls; }
  void onTriggerExit(hp::Collider&) override { ++calls; }
  long calls = 0;
};

// A 60 x 40 floor divided into a corridor and two rows of rooms by 40 wall boxes, with doors, room
// entrances, notebooks, pick-ups and exits as triggers, the teacher and `walking` characters walking about.
struct School {
  hp::Engine e{{}, hp::Prefs::inMemory()};
  std::vector<hp::GameObject*> walkers;  // kinematic, moved along circles by the benchmark
  hp::Rigidbody* teacher = nullptr;
  int walls = 0, triggers = 0;

  explicit School(int walking = 4) {
    box("Floor", {30, -0.5f, 20}, {60, 1, 40});
    for (int i = 0; i < 6; ++i) {  // the rooms' side walls, in two rows either side of the corridor
      const float x = 5 + 10 * i;
      box("Wall", {x, 1.5f, 7}, {0.2f, 3, 14});
      box("Wall", {x, 1.5f, 33}, {0.2f, 3, 14});
    }
    for (int i = 0; i < 14; ++i) {  // corridor walls with a door gap in each room
      const float x = 2 + 4.3f * i;
      box("Wall", {x, 1.5f, 14}, {3, 3, 0.2f});
      box("Wall", {x, 1.5f, 26}, {3, 3, 0.2f});
    }
    for (int i = 0; i < 6; ++i) {
      const float x = 10 * i + 8;
      trigger("Door", {x, 1, 14}, {1.5f, 2, 1});
      trigger("Door", {x, 1, 26}, {1.5f, 2, 1});
      trigger("RoomEnter", {x, 1, 12}, {2, 2, 1});
      trigger("Notebook", {x, 0.5f, 5}, {0.5f, 0.5f, 0.5f});
      trigger("Boost", {x - 4, 0.5f, 20}, {0.8f, 0.8f, 0.8f});
    }
    for (int i = 0; i < 3; ++i) trigger("ExitDoor", {1 + 29 * i, 1, 20}, {1, 2, 3});

    teacher = &character("Teacher", {10, 1, 20}, false);
    teacher->setVelocity({3, 0, 0});
    for (int i = 0; i < walking; ++i)
      walkers.push_back(&character(i ? "Npc" : "Student", {20.f + 8 * i, 1, 20}, true).gameObject());
    e.frame(1.0f / 50);
  }

  void box(const char* name, Vec3 at, Vec3 size) {
    auto& g = e.createObject(name);
    g.transform().setPosition(at);
    g.addComponent<hp::BoxCollider>().setSize(size);
    ++walls;
  }
  void trigger(const char* tag, Vec3 at, Vec3 size) {
    auto& g = e.createObject(tag);
    g.setTag(tag);
    g.transform().setPosition(at);
    auto& b = g.addComponent<hp::BoxCollider>();
    b.setSize(size);
    b.setTrigger(true);
    g.addComponent<Listener>();
    ++triggers;
  }
  // A capsule body with a sensor sphere on a child, as the characters have.
  hp::Rigidbody& character(const char* tag, Vec3 at, bool kinematic) {
    auto& g = e.createObject(tag);
    g.setTag(tag);
    g.transform().setPosition(at);
    g.addComponent<hp::CapsuleCollider>().setRadius(0.35f);
    auto& rb = g.addComponent<hp::Rigidbody>();
    rb.setKinematic(kinematic);
    rb.setFreezeRotation(true);
    g.addComponent<Listener>();
    auto& sensor = e.createObject("Sensor", &g);
    sensor.setTag(tag);
    auto& s = sensor.addComponent<hp::SphereCollider>();
    s.setRadius(kinematic ? 2.0f : 0.6f);
    s.setTrigger(true);
    sensor.addComponent<Listener>();
    ++triggers;
    return rb;
  }
  // Walkers go round circles through the corridor and the rooms (past the fourth, circles spread over
  // the floor); the teacher turns back now and then.
  void move(int tick) {
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const float a = 0.02f * tick + 1.7f * i;
      const float x = 15 + 10 * (i % 4) + 1.5f * (i / 4 % 5), z = 20 + 4 * float(int(i / 4 + 3) % 7 - 3);
      walkers[i]->transform().setPosition({x + 6 * std::cos(a), 1, z + 8 * std::sin(a)});
    }
    if (tick % 150 == 0) teacher->setVelocity(-teacher->velocity() + Vec3{0, 0, tick % 300 ? 0.5f : -0.5f});
  }
};

void BM_PhysicsStepOfTheSchool(benchmark::State& state) {
  School s;
  auto& world = s.e.system<hp::PhysicsWorld>();
  const float dt = s.e.time().fixedDeltaTime;
  int tick = 0;
  for (auto _ : state) {
    s.move(++tick);
    world.fixedStep(dt);
  }
  state.counters["walls"] = s.walls;
  state.counters["triggers"] = s.triggers;
  state.counters["contacts"] = double(world.contactCount());
}
BENCHMARK(BM_PhysicsStepOfTheSchool)->Unit(benchmark::kMicrosecond);

// The same school with 4 to 128 walking characters, each with its 2 m sensor.
void BM_PhysicsStepWithCharacters(benchmark::State& state) {
  School s(int(state.range(0)));
  auto& world = s.e.system<hp::PhysicsWorld>();
  const float dt = s.e.time().fixedDeltaTime;
  int tick = 0;
  for (int i = 0; i < 60; ++i) s.move(++tick), world.fixedStep(dt);  // contacts made
  for (auto _ : state) {
    s.move(++tick);
    world.fixedStep(dt);
  }
  state.counters["contacts"] = double(world.contactCount());
}
BENCHMARK(BM_PhysicsStepWithCharacters)->RangeMultiplier(2)->Range(4, 128)->Unit(benchmark::kMicrosecond);

void BM_1000RayCastsInTheSchool(benchmark::State& state) {
  School s;
  auto& world = s.e.system<hp::PhysicsWorld>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(1, 59), z(1, 39), angle(0, 6.2831853f);
  struct Ray {
    Vec3 origin, direction;
  };
  std::vector<Ray> rays(1000);
  for (auto& r : rays) {
    const float a = angle(rng);
    r = {{x(rng), 1.2f, z(rng)}, {std::cos(a), -0.05f, std::sin(a)}};
  }
  long hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rays) hits += world.raycast(r.origin, r.direction, 15).has_value();
    benchmark::ClobberMemory();
  }
  state.counters["hit_share"] = double(hits) / double(state.iterations() * rays.size());
}
BENCHMARK(BM_1000RayCastsInTheSchool)->Unit(benchmark::kMicrosecond);

}  // namespace

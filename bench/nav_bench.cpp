// Navigation costs on a school-sized level drawn here (105 x 75 units, rooms off a ring of
// corridors): building the mesh, one frame of six walking agents, and re-carving an obstacle that
// moves the way the teacher's do at every stop.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation_system.h"
#include "scenes/npc_builder.h"

namespace {

using hp::Vec3;

// '#' wall, '=' desk, anything else floor; 2.5 units a cell.
constexpr float kCell = 2.5f;
constexpr std::array<std::string_view, 30> kSchool = {
    "##########################################",
    "#.........#.........#..#.........#.......#",
    "#..==..==.#..==..==.#..#..==..==.#..==...#",
    "#.........#.........#..#.........#.......#",
    "#..==..==.#..==..==.#..#..==..==.#..==...#",
    "#.........#.........#..#.........#.......#",
    "####..#########..####..####..#########..##",
    "#........................................#",
    "#........................................#",
    "####..######..######..######..######..####",
    "#.......#.......#..........#.......#.....#",
    "#..==...#..==...#..======..#..==...#..==.#",
    "#.......#.......#..........#.......#.....#",
    "#..==...#..==...#..======..#..==...#..==.#",
    "#.......#.......#..........#.......#.....#",
    "####..######..######..######..######..####",
    "#........................................#",
    "#........................................#",
    "####..#########..####..####..#########..##",
    "#.........#.........#..#.........#.......#",
    "#..==..==.#..==..==.#..#..==..==.#..==...#",
    "#.........#.........#..#.........#.......#",
    "#..==..==.#..==..==.#..#..==..==.#..==...#",
    "#.........#.........#..#.........#.......#",
    "#.........#.........#..#.........#.......#",
    "####..#########..####..####..#########..##",
    "#........................................#",
    "#........................................#",
    "#........................................#",
    "##########################################",
};

hp::NavMeshBuildInput schoolInput() {
  hp::NavMeshBuildInput in;
  const float w = float(kSchool[0].size()) * kCell, d = float(kSchool.size()) * kCell;
  in.addBox({0, -0.5f, 0}, {w, 0, d}, hp::NavArea::Walkable);
  for (std::size_t r = 0; r < kSchool.size(); ++r)
    for (std::size_t c = 0; c < kSchool[r].size();) {
      const char kind = kSchool[r][c];
      std::size_t end = c;
      while (end < kSchool[r].size() && kSchool[r][end] == kind) ++end;
      if (kind == '#' || kind == '=')
        in.addBox({float(c) * kCell, 0, float(r) * kCell},
                  {float(end) * kCell, kind == '#' ? 3.0f : 0.8f, float(r + 1) * kCell});
      c = end;
    }
  return in;
}

Vec3 cellCentre(int c, int r) { return {(float(c) + 0.5f) * kCell, 0, (float(r) + 0.5f) * kCell}; }

void BM_NavMeshBuildSchool(benchmark::State& state) {
  const hp::NavMeshBuildInput in = schoolInput();
  for (auto _ : state) {
    hp::NavMeshBuild b = hp::NavMesh::build(in);
    if (!b.mesh) state.SkipWithError(b.error.c_str());
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_NavMeshBuildSchool)->Unit(benchmark::kMillisecond);

// A school scene with agents walking back and forth: six between far corners, any more between
// floor cells drawn at random (the same ones every run). Given the school characters' settings, the
// agents are sized, steered and avoid as data/npc.toml has them, at the wanderer's speed.
struct Walkers {
  hp::Engine engine{hp::EnginePaths{}, hp::Prefs::inMemory()};
  hp::NavigationSystem& nav = engine.system<hp::NavigationSystem>();
  struct Walker {
    hp::NavMeshAgent* agent;
    Vec3 ends[2];
    int leg = 0;
  };
  std::vector<Walker> walkers;
  bool walking = true;  // every agent is on the mesh with a path

  explicit Walkers(int count = 6, bool inCrowd = true, const hp::scenes::NpcTuning* characters = nullptr) {
    auto& surface = engine.createObject("Level").addComponent<hp::NavMeshSurface>();
    surface.crowdCapacity = count;
    surface.build(schoolInput());
    std::vector<std::pair<Vec3, Vec3>> routes = {
        {cellCentre(1, 1), cellCentre(40, 28)}, {cellCentre(40, 1), cellCentre(1, 28)},
        {cellCentre(5, 7), cellCentre(36, 17)}, {cellCentre(2, 12), cellCentre(39, 12)},
        {cellCentre(21, 2), cellCentre(20, 27)}, {cellCentre(12, 22), cellCentre(31, 10)},
    };
    std::mt19937 rng(11);
    while (int(routes.size()) < count) routes.push_back({floorCell(rng), floorCell(rng)});
    routes.resize(std::size_t(count));
    for (const auto& [from, to] : routes) {
      hp::GameObject& g = engine.createObject("Walker");
      g.transform().setPosition(from);
      auto& a = g.addComponent<hp::NavMeshAgent>();
      if (characters) hp::scenes::tuneAgent(a, *characters, characters->wandererSpeed);
      a.inCrowd = inCrowd;
      walkers.push_back({&a, {from, to}});
      walking = a.setDestination(to) && a.pathStatus() == hp::NavPathStatus::Complete && walking;
    }
  }
  static Vec3 floorCell(std::mt19937& rng) {
    for (;;) {
      const int c = int(rng() % kSchool[0].size()), r = int(rng() % kSchool.size());
      if (kSchool[std::size_t(r)][std::size_t(c)] == '.') return cellCentre(c, r);
    }
  }
  // Sends agents that arrived back the other way; rare enough to vanish in the timing.
  void keepWalking() {
    for (Walker& w : walkers)
      if (!w.agent->hasPath()) w.agent->setDestination(w.ends[w.leg ^= 1]);
  }
};

void BM_CrowdUpdateSixAgents(benchmark::State& state) {
  Walkers s;
  if (!s.walking) state.SkipWithError("an agent has no complete path");
  for (int i = 0; i < 120; ++i) s.nav.afterUpdate(1.0f / 60);  // under way, spread out
  for (auto _ : state) {
    s.keepWalking();
    s.nav.afterUpdate(1.0f / 60);
  }
}
BENCHMARK(BM_CrowdUpdateSixAgents)->Unit(benchmark::kMicrosecond);

// One navigation frame of 4 to 128 school characters, in the crowd (sized to hold them all) or
// walking alone.
void BM_NavigationFrameWithAgents(benchmark::State& state) {
  static const hp::scenes::NpcTuning characters = hp::scenes::loadNpcTuning(HP_SOURCE_DIR "/data/npc.toml");
  Walkers s(int(state.range(0)), state.range(1) != 0, &characters);
  if (!s.walking) state.SkipWithError("an agent has no complete path");
  for (int i = 0; i < 120; ++i) s.keepWalking(), s.nav.afterUpdate(1.0f / 60);
  for (auto _ : state) {
    s.keepWalking();
    s.nav.afterUpdate(1.0f / 60);
  }
}
BENCHMARK(BM_NavigationFrameWithAgents)
    ->ArgsProduct({{4, 8, 16, 32, 64, 128}, {1, 0}})
    ->ArgNames({"agents", "crowd"})
    ->Unit(benchmark::kMicrosecond);

void BM_ObstacleMovesWithSixAgents(benchmark::State& state) {
  Walkers s;
  if (!s.walking) state.SkipWithError("an agent has no complete path");
  hp::GameObject& g = s.engine.createObject("Obstacle");
  auto& o = g.addComponent<hp::NavMeshObstacle>();
  o.radius = 0.6f;
  const Vec3 stops[2] = {cellCentre(10, 8), cellCentre(30, 16)};
  int stop = 0;
  for (auto _ : state) {
    g.transform().setPosition(stops[stop ^= 1]);
    s.keepWalking();
    s.nav.afterUpdate(1.0f / 60);
  }
}
BENCHMARK(BM_ObstacleMovesWithSixAgents)->Unit(benchmark::kMicrosecond);

}  // namespace

// Loading the school: the text alone, and the whole load a "Game" scene pays (parse, validate, build
// the objects, colliders and meshes, build the navigation mesh and check every point on it).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "scenes/level/level_builder.h"
#include "scenes/level/level_validate.h"
#include "bench/tiled_school.h"

namespace {

const char* kSchool = HP_SOURCE_DIR "/data/levels/school.txt";

void BM_ParseAndValidateSchool(benchmark::State& state) {
  std::ifstream in(kSchool);
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  for (auto _ : state) {
    auto level = hp::level::parseLevel(content, kSchool);
    hp::level::validateLevel(level);
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_ParseAndValidateSchool)->Unit(benchmark::kMicrosecond);

void BM_LoadSchoolWithNavMesh(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<hp::Engine>(hp::EnginePaths{}, hp::Prefs::inMemory());
    state.ResumeTiming();
    auto level = hp::level::loadLevel(kSchool);
    auto objects = hp::level::buildLevel(*engine, level);
    benchmark::DoNotOptimize(objects);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSchoolWithNavMesh)->Unit(benchmark::kMillisecond);

// The school tiled 1, 2 or 4 times: the first load of a level, and a later game's load of the same one
// (its geometry and navigation mesh are kept per level).
void BM_LoadTiledSchool(benchmark::State& state) {
  const std::string text = hp::bench::tiledSchool(hp::bench::readText(kSchool), int(state.range(0)));
  const bool again = state.range(1) != 0;
  int loads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<hp::Engine>(hp::EnginePaths{}, hp::Prefs::inMemory());
    // A file name of its own makes every load a first load.
    const std::string file = again ? "school" : "school " + std::to_string(++loads);
    state.ResumeTiming();
    auto level = hp::level::parseLevel(text, file);
    hp::level::validateLevel(level);
    auto objects = hp::level::buildLevel(*engine, level);
    benchmark::DoNotOptimize(objects);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadTiledSchool)
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->ArgNames({"copies", "again"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Whole bot games of the chase on the school, as the self-play runs them: simulated seconds per
// wall-clock second on one core, and the spread of one frame's cost (every system and component), on the
// school and on bigger schools tiled from it. A frame's cost is the CPU time of the game's thread, so
// the other work of a busy machine does not count in it. The frame that ends a game leaves "Game" and
// builds the next scene: it is a scene load, counted apart as the desktop's benchmark times loads.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

#include "app/autoplay.h"
#include "bench/tiled_school.h"
#include "engine/core/log.h"

namespace {

double threadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  auto at = v.begin() + long(p * double(v.size() - 1));
  std::nth_element(v.begin(), at, v.end());
  return *at;
}

// One game per iteration, seeds 1, 2, ..., on the level that the data folder's tuning names.
void playGames(benchmark::State& state, const std::filesystem::path& dataRoot, hp::app::GamePlan plan) {
  hp::Log::get().setMinLevel(hp::LogLevel::Warning);
  std::vector<double> frameUs, loadUs;
  double sim = 0, wallMs = 0;
  long frames = 0;
  for (auto _ : state) {
    ++plan.seed;
    double last = -1;  // first called before the first frame
    auto report = hp::app::playGame(dataRoot, plan, [&](hp::Engine& engine) {
      const double now = threadCpuUs();
      if (last >= 0) (engine.scenes().activeScene().name == "Game" ? frameUs : loadUs).push_back(now - last);
      last = threadCpuUs();
    });
    sim += report.simSeconds;
    wallMs += report.wallMs;
    frames += report.frames;
  }
  state.counters["sim_s_per_wall_s"] = sim / (wallMs / 1000);
  state.counters["frame_p50_us"] = percentile(frameUs, 0.50);
  state.counters["frame_p99_us"] = percentile(frameUs, 0.99);
  state.counters["frame_p999_us"] = percentile(frameUs, 0.999);
  state.counters["frame_max_us"] = frameUs.empty() ? 0 : *std::max_element(frameUs.begin(), frameUs.end());
  state.counters["load_p50_us"] = percentile(loadUs, 0.50);
  state.counters["load_max_us"] = loadUs.empty() ? 0 : *std::max_element(loadUs.begin(), loadUs.end());
  state.counters["frames_per_game"] = double(frames) / double(state.iterations());
}

// Args: difficulty, and 1 with the school's other characters or 0 without them (the same seeds, so
// the two speeds compare).
void BM_ChaseSelfPlay(benchmark::State& state) {
  hp::app::GamePlan plan;
  plan.difficulty = int(state.range(0));
  plan.characters = state.range(1) != 0;
  playGames(state, HP_SOURCE_DIR "/data", plan);
}
BENCHMARK(BM_ChaseSelfPlay)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"difficulty", "characters"})
    ->Unit(benchmark::kMillisecond)->Iterations(20);

// Normal games with every character on the school tiled 1, 2 or 4 times (bench/tiled_school.h).
void BM_ChaseOnTiledSchool(benchmark::State& state) {
  hp::app::GamePlan plan;
  plan.difficulty = 1;
  playGames(state, hp::bench::tiledDataDir(int(state.range(0))), plan);
}
BENCHMARK(BM_ChaseOnTiledSchool)->Arg(1)->Arg(2)->Arg(4)->ArgName("copies")->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// Verifying a recorded game the way --verify-replay does: the world built, every recorded frame fed.
// The goal is 1/500 of the game's own time on one core: 0.36 s for a three-minute game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "app/autoplay.h"
#include "app/replay_session.h"
#include "engine/core/log.h"
#include "engine/replay/replay.h"

namespace {

namespace fs = std::filesystem;
constexpr double kThreeMinutes = 180;

// A self-play game of about three minutes (normal, every character), recorded; seeds from 5000 on.
std::optional<hp::replay::Replay> aThreeMinuteGame(const fs::path& dataRoot) {
  fs::path dir = fs::temp_directory_path() / "hallpass-replay-bench";
  hp::app::GamePlan plan;
  plan.replaysDir = dir;
  for (plan.seed = 5000; plan.seed < 5100; ++plan.seed) {
    auto report = hp::app::playGame(dataRoot, plan);
    fs::path file = dir / ("selfplay-" + std::to_string(plan.seed) + ".hpreplay");
    auto read = hp::replay::readFile(file);
    fs::remove(file);
    if (report.time >= 150 && report.time <= 210 && read.replay) return read.replay;
  }
  return std::nullopt;
}

void BM_VerifyReplay(benchmark::State& state) {
  hp::Log::get().setMinLevel(hp::LogLevel::Warning);
  const fs::path dataRoot = HP_SOURCE_DIR "/data";
  static const auto game = aThreeMinuteGame(dataRoot);
  if (!game) {
    state.SkipWithError("no self-play game of about three minutes in seeds 5000-5099");
    return;
  }
  double gameSeconds = 0, wall = 0;
  for (auto _ : state) {
    auto began = std::chrono::steady_clock::now();
    hp::app::ReplaySession session(*game, dataRoot);
    session.runTo(session.frames());
    benchmark::DoNotOptimize(session.reached());
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    gameSeconds = session.engine().time().time - game->start.time.time;
  }
  state.counters["game_seconds"] = gameSeconds;
  state.counters["frames"] = double(game->deltas.size());
  state.counters["bytes"] = double(hp::replay::encode(*game).size());
  // Seconds of verifying per three minutes of game, from the mean time of an iteration.
  state.counters["s_per_3min"] = wall / double(state.iterations()) * kThreeMinutes / gameSeconds;
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

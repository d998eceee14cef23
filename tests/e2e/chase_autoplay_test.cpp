// Self-play through the real binary: seeded bot games on each difficulty all end in a win or a loss
// with the result keys written, and a seed replays the same game.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::runGame;
using nlohmann::json;

constexpr int kGames = 20;
constexpr int kProcesses = 4;  // the games are split over processes that run side by side
constexpr std::uint64_t kSeed = 4000;

std::vector<json> play(int difficulty, std::uint64_t seed, int games) {
  hp::test::TempDir dir;
  hp::test::ProcessOptions opt;
  opt.timeout = std::chrono::minutes(15);  // sanitizer builds play about ten times real speed
  auto r =
      runGame({"--headless", "--autoplay", "--games", std::to_string(games), "--seed", std::to_string(seed),
               "--difficulty", std::to_string(difficulty), "--data-dir", dir.path().string(), "--log-level", "warning"},
              opt);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> lines;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines.push_back(json::parse(line));
  return lines;
}

// Everything but the wall-clock time.
json game(json line) {
  line.erase("wall_ms");
  return line;
}

class ChaseSelfPlay : public ::testing::TestWithParam<int> {};

TEST_P(ChaseSelfPlay, SeededGamesAllEndWithAResultAndASeedReplaysItsGame) {
  const int d = GetParam();
  std::vector<std::future<std::vector<json>>> parts;
  for (int p = 0; p < kProcesses; ++p)
    parts.push_back(std::async(std::launch::async, play, d, kSeed + std::uint64_t(p * kGames / kProcesses),
                               kGames / kProcesses));
  std::vector<json> games;
  for (auto& part : parts) {
    auto lines = part.get();
    ASSERT_EQ(lines.size(), std::size_t(kGames / kProcesses + 1));
    EXPECT_TRUE(lines.back()["summary"].get<bool>());
    EXPECT_EQ(lines.back()["timeouts"], 0);
    games.insert(games.end(), lines.begin(), lines.end() - 1);
  }
  for (std::size_t i = 0; i < games.size(); ++i) {
    const json& g = games[i];
    EXPECT_EQ(g["seed"], kSeed + i);
    EXPECT_EQ(g["difficulty"], d);
    EXPECT_TRUE(g["result"] == "win" || g["result"] == "loss") << g;
    EXPECT_TRUE(g["keys_written"].get<bool>()) << g;
    EXPECT_GT(g["steps"].get<int>(), 0) << g;
    // The HUD counts whole seconds from its first frame; the game may end just before a tick.
    double lag = g["sim_seconds"].get<double>() - g["time"].get<double>();
    EXPECT_TRUE(lag >= 0 && lag < 1.05) << g;
    if (g["result"] == "loss") {
      EXPECT_GE(g["notebooks"].get<int>(), 7) << g;  // out only with every notebook
    }
  }
  const std::size_t k = 7;
  auto again = play(d, kSeed + k, 1);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(game(again[0]), game(games[k]));
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ChaseSelfPlay, ::testing::Values(0, 1, 2));

}  // namespace

// A replay watched in a window: the recorded game plays with its HUD to the same results screen, and
// a file that cannot be played is one line and exit 2, as --verify-replay refuses it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/desktop_harness.h"
#include "tests/support/recorded_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(DesktopReplay, PlaysTheGameToTheSameResultsScreen) {
  hp::test::TempDir dir;
  fs::path file = hp::test::recordSelfPlayGame(dir.path());
  fs::path shot = dir / "end.png";
  auto run = hp::test::runWindowed(dir / "data", {"--replay", file.string(), "--replay-speed", "8", "--screenshot",
                                                  shot.string()});
  HP_ASSERT_WINDOWED(run);
  json line = json::parse(run.result.out, nullptr, false);
  EXPECT_EQ(line.value("match", false), true) << run.result.out;
  EXPECT_EQ(line["recorded"], line["reached"]);
  EXPECT_NE(run.result.err.find("scene 'Finish' loaded"), std::string::npos) << run.result.err;
  auto p = hp::test::loadPicture(shot);
  ASSERT_TRUE(p) << "the last picture, the results, was written";
  EXPECT_GT(p->distinctColours(), 20);
  EXPECT_FALSE(fs::exists(dir / "data" / "settings.db")) << "watching opens no store of the player's";
}

TEST(DesktopReplay, AFileThatCannotBePlayedIsOneLineAndExitTwo) {
  hp::test::TempDir dir;
  std::ofstream(dir / "bad.hpreplay") << "hello, world\n";
  auto run = hp::test::runWindowed(dir / "data", {"--replay", (dir / "bad.hpreplay").string()});
  if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
  EXPECT_EQ(run.result.exitCode, 2);
  EXPECT_EQ(run.result.out, "{\"error\":\"not a replay file (no replay header)\"}\n");
}

}  // namespace

/*
 * Plays one self-play game through runGame and returns the path of its replay.
 */
#include "tests/support/recorded_game.h"

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace hp::test {

std::filesystem::path recordSelfPlayGame(const std::filesystem::path& dir) {
  ProcessResult r = runGame({"--headless", "--autoplay", "--games", "1", "--seed", "5001", "--difficulty", "0",
                             "--replays", dir.string(), "--log-level", "warning"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The name is built from the seed passed above, not looked up, so both must change together.
  return dir / "selfplay-5001.hpreplay";
}

}  // namespace hp::test

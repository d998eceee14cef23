// The store survives being killed at any moment: a child process commits frame after frame and is
// shot with SIGKILL at random times; every frame it saw committed must be in the file afterwards,
// whole (one transaction per frame).
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "tests/support/kill_child.h"
#include "tests/support/temp_dir.h"

namespace {

void setFrame(hp::Prefs& p, std::int32_t n) {
  p.setInt("frame", n);
  p.setFloat("frame half", float(n) * 0.5f);
  p.setString("frame label", "frame " + std::to_string(n));
}

// The child: commits one frame after another and tells the parent each frame number once its commit
// has returned. Never returns.
[[noreturn]] void writeFrames(const std::filesystem::path& file, int reportFd) {
  hp::Log::get().setStderr(false);
  auto r = hp::Prefs::open(file);
  if (!r.prefs) _exit(2);
  for (std::int32_t n = r.prefs->getInt("frame") + 1;; ++n) {
    setFrame(*r.prefs, n);
    r.prefs->commitIfDirty();
    if (r.prefs->dirty()) _exit(3);
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
  }
}

TEST(PrefsCrash, EveryReportedCommitSurvivesSigkill) {
  hp::test::TempDir dir;
  const auto file = dir / "settings.db";
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> killAfterUs(500, 40000);

  constexpr int kKills = 60;
  std::int32_t known = 0;  // the newest frame known to be committed
  int roundsWithProgress = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto k = hp::test::runUntilKilled<std::int32_t>([&](int fd) { writeFrames(file, fd); },
                                                         std::chrono::microseconds(killAfterUs(rng)), false);
    ASSERT_TRUE(k.running) << "the writer stopped by itself with " << k.exitCode;
    const std::int32_t reported = k.reported ? k.last : known;

    auto mark = hp::Log::get().mark();
    auto r = hp::Prefs::open(file);
    ASSERT_TRUE(r.prefs) << r.error;
    for (const auto& line : hp::Log::get().since(mark)) ADD_FAILURE() << "reopening logged: " << line.text;
    // The frame being committed when the kill came may or may not have made it.
    std::int32_t frame = r.prefs->getInt("frame");
    EXPECT_GE(frame, reported);
    EXPECT_LE(frame, reported + 1);
    if (frame > 0) {
      EXPECT_EQ(r.prefs->getFloat("frame half"), float(frame) * 0.5f);
      EXPECT_EQ(r.prefs->getString("frame label"), "frame " + std::to_string(frame));
    }
    if (frame > known) ++roundsWithProgress;
    known = frame;
  }
  // Most children must have got as far as committing, or the kills tested nothing.
  EXPECT_GE(roundsWithProgress, kKills / 2);
}

}  // namespace

// The render benchmark's report carries every figure it promises (the figures themselves are
// judged by whoever runs it, not by a test).
#include <gtest/gtest.h>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DesktopBench, ReportNamesFrameTimesMemoryAndColdStart) {
  hp::test::TempDir dir;
  auto run = hp::test::runWindowed(dir / "data", {"--bench-render", "--seconds", "0.5"});
  HP_ASSERT_WINDOWED(run);
  for (const char* line : {"bench-render: 1280x720, ", "cold start to the first frame of 'Entry': ", "frames: ",
                           "frame time ms: min ", ", median ", ", p99 ", "memory: rss "})
    EXPECT_NE(run.result.out.find(line), std::string::npos) << line << "\n" << run.result.out;
}

}  // namespace

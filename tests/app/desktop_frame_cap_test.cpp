// Without vsync the window paces itself: at most 60 frames a second unless --fps-cap says otherwise,
// and an idle screen takes no more than a core. The bounds are loose on purpose (a machine busy with
// parallel tests draws far fewer frames under the sanitizers); what they catch is a loop that runs as
// fast as it can, or one held back far below its cap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

// The figure after `label` in the report, or -1.
double figure(const std::string& report, const std::string& label) {
  auto at = report.find(label);
  double value = -1;
  if (at != std::string::npos) std::sscanf(report.c_str() + at + label.size(), "%lf", &value);
  return value;
}

TEST(DesktopFrameCap, WithoutVsyncTheFramesKeepToTheCapAndTheCpuToACore) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    double cap;
  };
  // --bench-render draws without vsync, as a display that refuses it does.
  const Case cases[] = {{"the default cap", {}, 60}, {"--fps-cap 30", {"--fps-cap", "30"}, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    std::vector<std::string> args{"--bench-render", "--seconds", "3", "--window-size", "320x180", "--ads", "never"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto run = hp::test::runWindowed(dir / "data", args);
    HP_ASSERT_WINDOWED(run);
    const std::string& out = run.result.out;
    double perSecond = figure(out, " s, ");
    double cores = figure(out, " s over those frames, ");
    EXPECT_LE(perSecond, c.cap * 1.1) << out;
    EXPECT_GE(perSecond, c.cap * 0.25) << out;  // a cap that holds the loop back far too long
    EXPECT_GE(cores, 0) << out;
    EXPECT_LE(cores, 1.2) << out;
  }
}

}  // namespace

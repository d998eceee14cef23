// Without vsync the window paces itself: at most 60 frames a second unless --fps-cap says otherwise,
// and an idle screen takes no more than a core. The bounds are loose on purpose (a machine busy with
// parallel tests draws far fewer frames under the sanitizers); what they catch is a loop that runs as
// fast as it can, or one held back far below its cap.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "game/shell/PlayerOptions.h"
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
    int storedCap;  // the options page's, -1 for none
    double cap;
  };
  // --bench-render draws without vsync, as a display that refuses it does.
  const Case cases[] = {{"the default cap", {}, -1, 60},
                        {"--fps-cap 30", {"--fps-cap", "30"}, -1, 30},
                        {"the options page's cap", {}, 30, 30},
                        {"--fps-cap over the options page's", {"--fps-cap", "30"}, 120, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    if (c.storedCap >= 0) {
      std::filesystem::create_directories(dir / "data");
      auto store = hp::Prefs::open(dir / "data" / "settings.db");
      ASSERT_TRUE(store.prefs) << store.error;
      store.prefs->setInt(PlayerOptions::frameCapKey, c.storedCap);
      ASSERT_TRUE(store.prefs->saveAtQuit());
    }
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
    if (c.storedCap >= 0) {  // the command line's cap was this run's only
      auto store = hp::Prefs::open(dir / "data" / "settings.db");
      ASSERT_TRUE(store.prefs) << store.error;
      EXPECT_EQ(store.prefs->getInt(PlayerOptions::frameCapKey), c.storedCap);
    }
  }
}

}  // namespace

// What a player sees, from the real binary's own screenshots: a drawn world, readable UI text at any
// window size, the night vignette, and a clear error when the picture cannot be written.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::Picture;

// The demo scene's title lines, in reference pixels (see app/desktop/demo_scene.cpp).
constexpr float kTitle[4] = {70, 52, 830, 142};
constexpr float kSubtitle[4] = {70, 148, 830, 228};

struct Region {
  int x0, y0, x1, y1;
};
Region scaled(const float (&r)[4], int w, int h) {
  float k = hp::test::canvasScale(w, h);
  return {int(r[0] * k), int(r[1] * k), int(r[2] * k), int(r[3] * k)};
}

struct Shot {
  hp::test::WindowedRun run;
  Picture picture;
};

Shot shoot(const hp::test::TempDir& dir, const std::string& scene, const std::string& size) {
  auto file = dir / (scene + "-" + size + ".png");
  Shot s{hp::test::runWindowed(dir / "data", {"--demo-scene", scene, "--window-size", size, "--frames", "20",
                                              "--screenshot", file.string()}),
         {}};
  if (auto p = hp::test::loadPicture(file)) s.picture = std::move(*p);
  return s;
}

// A text region holds glyphs: a fair share of light pixels on the dark panel, and some dark ones.
void expectGlyphs(const Picture& p, Region r, const char* what) {
  int area = (r.x1 - r.x0) * (r.y1 - r.y0);
  EXPECT_GT(p.countLuminance(r.x0, r.y0, r.x1, r.y1, 180, 255), area / 50) << what;
  EXPECT_GT(p.countLuminance(r.x0, r.y0, r.x1, r.y1, 0, 80), area / 4) << what;
}

struct SizeCase {
  const char* name;
  const char* size;
  int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size; }

class WindowSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizes, WorldAndTextAreDrawn) {
  hp::test::TempDir dir;
  auto [name, size, w, h] = GetParam();
  Shot s = shoot(dir, "day", size);
  HP_ASSERT_WINDOWED(s.run);
  const Picture& p = s.picture;
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  EXPECT_GT(p.distinctColours(), 200) << "a blank or flat picture";
  expectGlyphs(p, scaled(kTitle, w, h), "title");
  expectGlyphs(p, scaled(kSubtitle, w, h), "Cyrillic subtitle");
  // The lit floor fills the lower middle, not the clear colour of an empty view.
  int lower = p.countLuminance(w / 3, h * 2 / 3, w * 2 / 3, h * 3 / 4, 120, 255);
  EXPECT_GT(lower, (w / 3) * (h / 12) / 2);
}

INSTANTIATE_TEST_SUITE_P(Desktop, WindowSizes,
                         ::testing::Values(SizeCase{"Wide", "1280x720", 1280, 720},
                                           SizeCase{"Small", "800x600", 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopVignette, NightDarkensTheCornersNotTheCentre) {
  hp::test::TempDir dir;
  Shot day = shoot(dir, "day", "1280x720");
  HP_ASSERT_WINDOWED(day.run);
  Shot night = shoot(dir, "night", "1280x720");
  HP_ASSERT_WINDOWED(night.run);
  auto corners = [](const Picture& p) {
    const int k = 24, w = p.width, h = p.height;
    return (p.meanLuminance(0, 0, k, k) + p.meanLuminance(w - k, 0, w, k) + p.meanLuminance(0, h - k, k, h) +
            p.meanLuminance(w - k, h - k, w, h)) / 4;
  };
  auto centre = [](const Picture& p) {
    return p.meanLuminance(p.width / 2 - 40, p.height / 2 - 40, p.width / 2 + 40, p.height / 2 + 40);
  };
  EXPECT_LT(corners(night.picture), corners(day.picture) * 0.6f);
  EXPECT_NEAR(centre(night.picture), centre(day.picture), centre(day.picture) * 0.1f);
}

TEST(DesktopScreenshot, AnUnwritablePathIsOneClearError) {
  hp::test::TempDir dir;
  std::ofstream(dir / "file") << "not a folder";
  auto run = hp::test::runWindowed(dir / "data", {"--demo-scene", "day", "--frames", "2", "--screenshot",
                                                  (dir / "file" / "shot.png").string()});
  if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
  EXPECT_EQ(run.result.exitCode, 1);
  EXPECT_NE(run.result.err.find("hallpass: the screenshot could not be written"), std::string::npos) << run.result.err;
  EXPECT_NE(run.result.err.find("screenshot: cannot create"), std::string::npos) << run.result.err;
}

TEST(DesktopScreenshot, TheGameItselfRunsInTheWindow) {
  hp::test::TempDir dir;
  auto file = dir / "game.png";
  auto run = hp::test::runWindowed(dir / "data", {"--frames", "30", "--screenshot", file.string()});
  HP_ASSERT_WINDOWED(run);
  auto p = hp::test::loadPicture(file);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1280);
  EXPECT_EQ(p->height, 720);
  EXPECT_GT(p->distinctColours(), 20) << "the first launch's news page is drawn";
  EXPECT_NE(run.result.err.find("scene 'WhatsNew' loaded"), std::string::npos) << run.result.err;
}

}  // namespace

// What a player sees, from the real binary's own screenshots: a drawn world, readable UI text at any
// window size, the night vignette, and a clear error when the picture cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/app/desktop_harness.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::Picture;

// The demo scene's title lines, in reference pixels (see app/desktop/demo_scene.cpp).
constexpr float kTitle[4] = {70, 52, 830, 142};
// Corners run left, top, right, bottom. The box starts 6 reference pixels below the title's, so
// neither line's glyphs are counted for the other.
constexpr float kSubtitle[4] = {70, 148, 830, 228};

// Half-open in picture pixels: the counting loops stop before x1 and y1, so the area is exactly
// (x1 - x0) * (y1 - y0).
struct Region {
  int x0, y0, x1, y1;
};
// Turns a reference box into pixels of a w x h window, cutting fractions off. At 1280x720 both
// sides are 2/3 of the reference, so the title box becomes 46, 34, 553, 94.
Region scaled(const float (&r)[4], int w, int h) {
  float k = hp::test::canvasScale(w, h);
  return {int(r[0] * k), int(r[1] * k), int(r[2] * k), int(r[3] * k)};
}

struct Shot {
  hp::test::WindowedRun run;
  Picture picture;
};

// Scene and size are both in the file name, so several shots can share one directory. Check the
// run before using the picture: the skip macro returns from the function it stands in, so that
// check is left to the test body.
Shot shoot(const hp::test::TempDir& dir, const std::string& scene, const std::string& size) {
  auto file = dir / (scene + "-" + size + ".png");
  Shot s{hp::test::runWindowed(dir / "data", {"--demo-scene", scene, "--window-size", size, "--frames", "20",
                                              "--screenshot", file.string()}),
         {}};
  // A picture that does not load stays 0 x 0 with no pixels; luminance() must not be called on it,
  // while the clipped rectangle helpers give 0.
  if (auto p = hp::test::loadPicture(file)) s.picture = std::move(*p);
  return s;
}

// A text region holds glyphs: a fair share of light pixels on the dark panel, and some dark ones.
void expectGlyphs(const Picture& p, Region r, const char* what) {
  // For the title at 1280x720 the area is 507 * 60 = 30420, which asks for more than 608 light
  // pixels and more than 7605 dark ones. Luminances between 80 and 180, such as softened glyph
  // edges, count for neither.
  int area = (r.x1 - r.x0) * (r.y1 - r.y0);
  EXPECT_GT(p.countLuminance(r.x0, r.y0, r.x1, r.y1, 180, 255), area / 50) << what;
  EXPECT_GT(p.countLuminance(r.x0, r.y0, r.x1, r.y1, 0, 80), area / 4) << what;
}

struct SizeCase {
  const char* name;
  const char* size;
  int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SizeCase's namespace;
// failure messages then show the size instead of the struct's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size; }

class WindowSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizes, WorldAndTextAreDrawn) {
  hp::test::TempDir dir;
  auto [name, size, w, h] = GetParam();
  Shot s = shoot(dir, "day", size);
  HP_ASSERT_WINDOWED(s.run);
  const Picture& p = s.picture;
  // Fatal, because the regions below are computed from w and h and mean nothing on a picture of
  // another size.
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  EXPECT_GT(p.distinctColours(), 200) << "a blank or flat picture";
  expectGlyphs(p, scaled(kTitle, w, h), "title");
  expectGlyphs(p, scaled(kSubtitle, w, h), "Cyrillic subtitle");
  // The lit floor fills the lower middle, not the clear colour of an empty view.
  int lower = p.countLuminance(w / 3, h * 2 / 3, w * 2 / 3, h * 3 / 4, 120, 255);
  // From 2/3 to 3/4 of the height is h / 12 rows, so this asks for half of the strip. At 1280x720
  // that is more than 426 * 60 / 2 = 12780 pixels.
  EXPECT_GT(lower, (w / 3) * (h / 12) / 2);
}

// The second size is not 16:9, so its canvas scale, about 0.481, lies between the width ratio
// 0.417 and the height ratio 0.556. Text placed by one side alone would miss the regions.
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
  // The mean of four 24-pixel squares, which weigh the same because their areas are equal.
  auto corners = [](const Picture& p) {
    const int k = 24, w = p.width, h = p.height;
    return (p.meanLuminance(0, 0, k, k) + p.meanLuminance(w - k, 0, w, k) + p.meanLuminance(0, h - k, k, h) +
            p.meanLuminance(w - k, h - k, w, h)) / 4;
  };
  auto centre = [](const Picture& p) {
    return p.meanLuminance(p.width / 2 - 40, p.height / 2 - 40, p.width / 2 + 40, p.height / 2 + 40);
  };
  // An unloaded picture measures 0. A lost day shot fails here, since nothing is below 0, and a
  // lost night shot fails the centre check.
  EXPECT_LT(corners(night.picture), corners(day.picture) * 0.6f);
  EXPECT_NEAR(centre(night.picture), centre(day.picture), centre(day.picture) * 0.1f);
}

TEST(DesktopScreenshot, AnUnwritablePathIsOneClearError) {
  hp::test::TempDir dir;
  // A regular file stands where the path needs a folder, so creation fails whatever permissions
  // the test runs with.
  std::ofstream(dir / "file") << "not a folder";
  auto run = hp::test::runWindowed(dir / "data", {"--demo-scene", "day", "--frames", "2", "--screenshot",
                                                  (dir / "file" / "shot.png").string()});
  // HP_ASSERT_WINDOWED would demand exit code 0, and this run is meant to fail, so only the skip
  // is taken from it.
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
  // No size is passed and the data directory is new, so this is the default window size.
  EXPECT_EQ(p->width, 1280);
  EXPECT_EQ(p->height, 720);
  EXPECT_GT(p->distinctColours(), 20) << "the first launch's news page is drawn";
  EXPECT_NE(run.result.err.find("scene 'WhatsNew' loaded"), std::string::npos) << run.result.err;
}

// The automation channel's screenshot command, from a script run in the window.
hp::test::WindowedRun shootByScript(const hp::test::TempDir& dir, const std::string& file) {
  // The same command is written twice so that callers can tell a script that stopped at the first
  // from one that went on. The path goes into the JSON unescaped, so it must hold no quotes or
  // backslashes.
  auto script = dir / "shot.script";
  std::ofstream(script) << R"({"cmd":"screenshot","file":")" << file << R"("})" << '\n'
                        << R"({"cmd":"screenshot","file":")" << file << R"("})" << '\n';
  return hp::test::runWindowed(dir / "data", {"--date-url", hp::test::LoopbackServer::closedPortUrl(), "--script",
                                              script.string()});
}

// A file that cannot be opened reads as empty, so a deleted target also fails a comparison with
// its old text.
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each answers an error naming the reason, so the script fails, and nothing is written anywhere.
TEST(DesktopScreenshotCommand, WhatCannotBeWrittenFailsTheScript) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> place;  // makes what is in the way; gives the path asked for
    const char* reason;
  };
  const Case cases[] = {
      {"an empty path", [](const fs::path&) { return std::string(); }, "no file name given"},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "shots");
         return (d / "shots").string();
       },
       "shots is a folder"},
      {"a path ending in a slash", [](const fs::path& d) { return (d / "new").string() + "/"; }, "names a folder, not a file"},
      {"a folder that cannot be made",
       [](const fs::path& d) {
         std::ofstream(d / "file") << "not a folder";
         return (d / "file" / "shot.png").string();
       },
       "cannot create"},
      {"a symbolic link",
       [](const fs::path& d) {
         // The target exists already, so writing through the link would overwrite its "keep",
         // which is checked after the run.
         fs::create_symlink(d / "target.png", d / "link.png");
         return (d / "link.png").string();
       },
       "link.png is a symbolic link; it is not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    // Made before place() runs, so the link case points at a real file.
    std::ofstream(dir / "target.png") << "keep";
    auto run = shootByScript(dir, c.place(dir.path()));
    if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
    EXPECT_EQ(run.result.exitCode, 1) << run.result.err;
    EXPECT_NE(run.result.err.find(":1: {\"cmd\":\"screenshot\""), std::string::npos) << run.result.err;
    EXPECT_NE(run.result.err.find("failed: the screenshot was not written: "), std::string::npos);
    EXPECT_NE(run.result.err.find(c.reason), std::string::npos) << run.result.err;
    // One answer for two commands: the script ended at the first failure.
    EXPECT_EQ(std::count(run.result.out.begin(), run.result.out.end(), '\n'), 1) << run.result.out;
    EXPECT_EQ(contents(dir / "target.png"), "keep");
    std::vector<std::string> left;
    // Walks the whole directory, data folder included, so a temporary file left away from the
    // requested path is found too.
    for (auto& f : fs::recursive_directory_iterator(dir.path()))
      if (f.path().filename().string().find(".tmp-") != std::string::npos) left.push_back(f.path());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

// A regular file in the way is replaced whole, and no temporary file stays beside it.
TEST(DesktopScreenshotCommand, ReplacesAFileWholeAndAnswersWhenItIsOnDisk) {
  hp::test::TempDir dir;
  auto file = dir / "shots" / "news.png";
  std::filesystem::create_directory(file.parent_path());
  std::ofstream(file) << "an old picture";
  auto run = shootByScript(dir, file.string());  // and the second command replaces the first's picture
  HP_ASSERT_WINDOWED(run);
  EXPECT_EQ(std::count(run.result.out.begin(), run.result.out.end(), '\n'), 2) << run.result.out;
  EXPECT_NE(run.result.out.find(R"("file":")" + file.string()), std::string::npos) << run.result.out;
  auto p = hp::test::loadPicture(file);
  ASSERT_TRUE(p);
  // The old text would not decode as a picture, so getting here with this width shows that it was
  // replaced.
  EXPECT_EQ(p->width, 1280);
  int entries = 0;
  for ([[maybe_unused]] auto& f : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace

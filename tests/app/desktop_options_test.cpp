// The window keeps its place and fullscreen across launches of the real binary: restored at start
// from the store, fullscreen switched at once from the options page, a saved place no display can
// show falls back to the default, and --window-size wins for its run without overwriting the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/gfx/display.h"
#include "game/shell/PlayerOptions.h"
#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hp::DesktopArea;

const std::string kPage = "Canvas_Menu/PanelSettings/PanelOptions/";
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;  // the harness's Xvfb screen

std::unique_ptr<hp::Prefs> openStore(const fs::path& dataDir) {
  fs::create_directories(dataDir);
  auto r = hp::Prefs::open(dataDir / "settings.db");
  EXPECT_TRUE(r.prefs) << r.error;
  return std::move(r.prefs);
}

// A returning player: the news and the welcome gift are behind them, the window at `place` if given.
void returningPlayer(const fs::path& dataDir, const DesktopArea* place) {
  auto prefs = openStore(dataDir);
  prefs->setInt("0.1.0", 1);
  prefs->setInt("BonusesSystem_Controller - _Gift_50_Coins", 1);
  if (place) PlayerOptions::keepPlace(*prefs, *place);
  ASSERT_TRUE(prefs->saveAtQuit());
}

struct Stored {
  DesktopArea place;
  int fullscreen = -1;
};
Stored stored(const fs::path& dataDir) {
  auto prefs = openStore(dataDir);
  return {{prefs->getInt(PlayerOptions::windowXKey, -1), prefs->getInt(PlayerOptions::windowYKey, -1),
           prefs->getInt(PlayerOptions::windowWidthKey, -1), prefs->getInt(PlayerOptions::windowHeightKey, -1)},
          prefs->getInt(PlayerOptions::fullscreenKey, -1)};
}

std::string screenshot(const fs::path& file) { return R"({"cmd":"screenshot","file":")" + file.string() + R"("})"; }

// On the menu: a screenshot, then (when `fullscreen` is given) the options page's fullscreen toggle set
// that way and a screenshot of the window it gave.
std::vector<std::string> onTheMenu(const fs::path& dir, std::optional<bool> fullscreen) {
  // The display server answers a window's change a few frames later.
  std::vector<std::string> s{R"({"cmd":"wait_scene","name":"Menu"})", R"({"cmd":"advance","seconds":0.5})",
                             screenshot(dir / "start.png")};
  if (fullscreen)
    s.insert(s.end(), {R"({"cmd":"click","path":"Canvas_Menu/Main/Buttons/ButtonSettings"})",
                       R"({"cmd":"advance","seconds":1})",
                       R"({"cmd":"click","path":"Canvas_Menu/PanelSettings/ButtonOptions"})",
                       R"({"cmd":"toggle","path":")" + kPage + R"(ToggleFullscreen","on":)" +
                           (*fullscreen ? "true" : "false") + "}",
                       R"({"cmd":"advance","seconds":0.5})", screenshot(dir / "switched.png")});
  return s;
}

struct Launch {
  hp::test::WindowedRun run;
  hp::test::Picture start, switched;
};

Launch launch(const hp::test::TempDir& dir, const std::string& name, const std::vector<std::string>& script,
              std::vector<std::string> flags = {}) {
  fs::path file = dir / (name + ".script");
  {
    std::ofstream out(file);
    for (const std::string& line : script) out << line << '\n';
  }
  flags.insert(flags.end(), {"--script", file.string(), "--ads", "never", "--date-url", "http://127.0.0.1:9/"});
  Launch l{hp::test::runWindowed(dir / "data", flags), {}, {}};
  if (auto p = hp::test::loadPicture(dir / "start.png")) l.start = *p;
  if (auto p = hp::test::loadPicture(dir / "switched.png")) l.switched = *p;
  fs::remove(dir / "start.png");
  fs::remove(dir / "switched.png");
  return l;
}

TEST(DesktopOptions, TheWindowsPlaceAndFullscreenAreKeptAcrossTwoLaunches) {
  hp::test::TempDir dir;
  const DesktopArea place{200, 150, 1000, 700};
  returningPlayer(dir / "data", &place);

  Launch first = launch(dir, "first", onTheMenu(dir.path(), true));
  HP_ASSERT_WINDOWED(first.run);
  EXPECT_EQ(first.start.width, place.width);
  EXPECT_EQ(first.start.height, place.height);
  EXPECT_EQ(first.switched.width, kScreenWidth);
  EXPECT_EQ(first.switched.height, kScreenHeight);
  Stored after = stored(dir / "data");
  EXPECT_EQ(after.fullscreen, 1);
  EXPECT_EQ(after.place, place);  // the windowed place, not the fullscreen window's

  Launch second = launch(dir, "second", onTheMenu(dir.path(), false));
  HP_ASSERT_WINDOWED(second.run);
  EXPECT_EQ(second.start.width, kScreenWidth);  // starts fullscreen
  EXPECT_EQ(second.start.height, kScreenHeight);
  EXPECT_EQ(second.switched.width, place.width);  // and goes back to the place it came from
  EXPECT_EQ(second.switched.height, place.height);
  after = stored(dir / "data");
  EXPECT_EQ(after.fullscreen, 0);
  EXPECT_EQ(after.place, place);
}

TEST(DesktopOptions, ASavedPlaceNoDisplayCanShowFallsBackToTheDefault) {
  const DesktopArea kDefault{(kScreenWidth - 1280) / 2, (kScreenHeight - 720) / 2, 1280, 720};
  const struct {
    const char* name;
    DesktopArea saved;
  } cases[] = {{"off every display", {-50000, -50000, 1000, 700}}, {"an absurd size", {100, 100, 100000, 90}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hp::test::TempDir dir;
    returningPlayer(dir / "data", &c.saved);
    Launch l = launch(dir, "bad", onTheMenu(dir.path(), std::nullopt));
    HP_ASSERT_WINDOWED(l.run);
    EXPECT_EQ(l.start.width, 1280);
    EXPECT_EQ(l.start.height, 720);
    EXPECT_NE(l.run.result.err.find("the default instead"), std::string::npos) << l.run.result.err;
    EXPECT_EQ(stored(dir / "data").place, kDefault);
  }
}

TEST(DesktopOptions, WindowSizeOnTheCommandLineWinsForItsRunAndLeavesTheStoreAlone) {
  hp::test::TempDir dir;
  const DesktopArea place{200, 150, 1000, 700};
  returningPlayer(dir / "data", &place);
  Launch l = launch(dir, "sized", onTheMenu(dir.path(), std::nullopt), {"--window-size", "640x400"});
  HP_ASSERT_WINDOWED(l.run);
  EXPECT_EQ(l.start.width, 640);
  EXPECT_EQ(l.start.height, 400);
  EXPECT_EQ(stored(dir / "data").place, place);
}

}  // namespace

// The render benchmark's report carries every figure it promises (the figures themselves are
// judged by whoever runs it, not by a test), and what it counts shows that each scene's load makes
// everything the scene draws.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DesktopBench, ReportNamesFrameTimesMemoryAndColdStart) {
  hp::test::TempDir dir;
  auto run = hp::test::runWindowed(dir / "data", {"--bench-render", "--seconds", "0.5"});
  HP_ASSERT_WINDOWED(run);
  for (const char* line : {"bench-render: 1280x720, ", "cold start to the first frame of 'Entry': ", "frames: ",
                           "frame time ms: min ", ", median ", ", p99 ", "longest frame: ", "longest scene load: ",
                           "memory: rss ", ", peak "})
    EXPECT_NE(run.result.out.find(line), std::string::npos) << line << "\n" << run.result.out;
}

// Through the news, the menu and into a game with its pause menu opened and closed, then back to the
// menu, whose pictures the game let go of: no frame makes a mesh, a figure or a texture, the first
// frame of each scene least of all.
TEST(DesktopBench, EachSceneLoadMakesWhatItsFramesDraw) {
  hp::test::TempDir dir;
  auto script = dir / "game.script";
  {
    std::ofstream out(script);
    for (const char* line : {R"({"cmd":"wait_scene","name":"WhatsNew"})",
                             R"({"cmd":"call","path":"Canvas_WhatsNew","op":"UA_Close"})",
                             R"({"cmd":"wait_scene","name":"Menu"})",
                             R"({"cmd":"advance","seconds":1})",
                             R"({"cmd":"click","path":"Canvas_Menu/PanelGift50Coins/ButtonThanks"})",
                             R"({"cmd":"click","path":"Canvas_Menu/Main/Buttons/ButtonPlay"})",
                             R"({"cmd":"click","path":"Canvas_Menu/PanelSettingsBeforeStart/Card/ButtonStart"})",
                             R"({"cmd":"wait_scene","name":"Game"})",
                             R"({"cmd":"advance","seconds":2})",
                             R"({"cmd":"key","key":"Escape","action":"tap"})",
                             R"({"cmd":"step","frames":3})",
                             R"({"cmd":"key","key":"Escape","action":"tap"})",
                             R"({"cmd":"step","frames":3})",
                             R"({"cmd":"key","key":"Escape","action":"tap"})",
                             R"({"cmd":"step","frames":3})",
                             R"({"cmd":"click","path":"Canvas_Game/PauseMenu/Card/ButtonExit"})",
                             R"({"cmd":"wait_scene","name":"Menu"})",
                             R"({"cmd":"step","frames":3})"})
      out << line << '\n';
  }
  auto run = hp::test::runWindowed(dir / "data", {"--bench-render", "--script", script.string(), "--seed", "7",
                                                  "--ads", "never"});
  HP_ASSERT_WINDOWED(run);
  const std::string& out = run.result.out;
  for (const char* scene : {"Entry", "WhatsNew", "Menu", "Game"}) {
    auto at = out.find(std::string("cold start to the first frame of '") + scene + "': ");
    ASSERT_NE(at, std::string::npos) << scene << "\n" << out;
    std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(", 0 made while drawing it"), std::string::npos) << line;
  }
  EXPECT_NE(out.find("made while drawing (meshes, figures, textures): 0 on a scene's first frame, 0 on later frames"),
            std::string::npos)
      << out;
}

}  // namespace

// A keyboard player in the real window: a script of key presses alone (no click, no call) takes a
// first launch through the news, the menu and a game (the bot plays it) to the results and back to
// the menu, whose screenshot shows the focus ring around PLAY.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::Picture;

std::string key(const std::string& name) { return R"({"cmd":"key","key":")" + name + R"(","action":"tap"})"; }
std::string focusOn(const std::string& widget) {
  return R"({"cmd":"expect","path":")" + widget.substr(0, widget.find('/')) + R"(","focused":")" + widget + R"("})";
}

std::vector<std::string> keyboardRun(const std::filesystem::path& shot) {
  const std::string start = "Canvas_Menu/PanelSettingsBeforeStart/Card/";
  std::vector<std::string> s{R"({"cmd":"wait_scene","name":"WhatsNew"})"};
  for (int page = 0; page < 8; ++page) s.push_back(key("Right"));  // to the last page, however many there are
  s.insert(s.end(), {focusOn("Canvas_WhatsNew/Card/ButtonNext"), key("Return"), R"({"cmd":"wait_scene","name":"Menu"})",
                     R"({"cmd":"advance","seconds":1})", key("Return"), R"({"cmd":"advance","seconds":6})",
                     focusOn("Canvas_Menu/Main/Buttons/ButtonPlay"), key("Return"), R"({"cmd":"advance","seconds":0.5})",
                     key("Up"), key("Return"), key("Up"), key("Left"), key("Left"), focusOn(start + "ButtonEasy"),
                     key("Return"), key("Right"), key("Right"), key("Down"), key("Down"), focusOn(start + "ButtonStart"),
                     key("Return"),
                     R"({"cmd":"wait_scene","name":"Game"})", R"({"cmd":"bot","on":true,"seed":1})",
                     R"({"cmd":"wait_scene","name":"Finish","max_frames":36000})", R"({"cmd":"advance","seconds":4})",
                     focusOn("Canvas_Finish/PanelMenu/ButtonMenu"), key("Return"), R"({"cmd":"wait_scene","name":"Menu"})",
                     R"({"cmd":"advance","seconds":1})", focusOn("Canvas_Menu/Main/Buttons/ButtonPlay"),
                     R"({"cmd":"screenshot","file":")" + shot.string() + R"("})"});
  return s;
}

// Share of the pixels of a band that are the ring's bright yellow (no button, wall or board is).
float ringShare(const Picture& p, int x0, int y0, int x1, int y1) {
  int yellow = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) {
      const unsigned char* px = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
      yellow += px[0] > 200 && px[1] > 190 && px[2] < 110;
    }
  return all ? float(yellow) / float(all) : 0;
}

TEST(DesktopFocus, AKeyboardAloneGoesThroughAGameAndTheRingShowsWhereTheFocusIs) {
  hp::test::TempDir dir;
  auto shot = dir / "menu.png";
  auto script = dir / "keys.script";
  {
    std::ofstream out(script);
    for (const std::string& line : keyboardRun(shot)) out << line << '\n';
  }
  // A small window and time to spare: the whole game is drawn, frame by frame, on whatever GL the
  // machine has, beside the other tests.
  auto run = hp::test::runWindowed(dir / "data",
                                   {"--script", script.string(), "--seed", "5", "--ads", "never", "--window-size", "640x360"},
                                   std::chrono::minutes(4));
  HP_ASSERT_WINDOWED(run);
  auto picture = hp::test::loadPicture(shot);
  ASSERT_TRUE(picture) << "no screenshot";
  ASSERT_EQ(picture->width, 640);
  // PLAY spans 1280..1840 x 300..450 of the 1920 x 1080 layout, SHOP 475..585: the ring lies just
  // outside PLAY, and the gap under SHOP has none.
  float k = hp::test::canvasScale(640, 360);
  int left = int(1290 * k), right = int(1830 * k), playTop = int(300 * k), shopBottom = int(585 * k);
  EXPECT_GT(ringShare(*picture, left, playTop - 5, right, playTop - 1), 0.5f) << "no ring over PLAY";
  EXPECT_LT(ringShare(*picture, left, shopBottom + 1, right, shopBottom + 5), 0.05f) << "a ring around SHOP too";
}

}  // namespace

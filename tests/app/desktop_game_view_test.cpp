// The "Game" scene as a player sees it, from the real binary in a window: driven by a script from the
// first launch through the menu into a game, with its own screenshots read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/desktop_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using hp::test::Picture;

// The game clock at the top centre, in reference pixels (1920 x 1080): the minutes, colon and seconds.
constexpr float kClock[4] = {960 - 130, 20, 960 + 130, 100};

struct Region {
  int x0, y0, x1, y1;
};
Region scaled(const float (&r)[4], int w, int h) {
  float k = hp::test::canvasScale(w, h);
  float dx = (float(w) - 1920 * k) / 2;  // a window wider than the reference keeps the centre in the centre
  return {int(dx + r[0] * k), int(r[1] * k), int(dx + r[2] * k), int(r[3] * k)};
}

struct GameShot {
  bool night = false;
  std::string size = "1280x720";
  bool sprayed = false;  // the soda's spray over the view when the screenshot is taken
};

// Entry, the news, the menu (its welcome gift thanked, night mode set when asked), then three seconds
// of a game with the screenshot at their end.
std::vector<std::string> scriptTo(const std::filesystem::path& shot, bool night, bool sprayed) {
  std::vector<std::string> s{R"({"cmd":"wait_scene","name":"WhatsNew"})",
                             R"({"cmd":"call","path":"Canvas_WhatsNew","op":"UA_Close"})",
                             R"({"cmd":"wait_scene","name":"Menu"})",
                             R"({"cmd":"advance","seconds":1})",
                             R"({"cmd":"click","path":"Canvas_Menu/PanelGift50Coins/ButtonThanks"})"};
  if (night)
    s.insert(s.end(), {R"({"cmd":"click","path":"Canvas_Menu/Main/Buttons/ButtonSettings"})",
                       R"({"cmd":"advance","seconds":1})",
                       R"({"cmd":"toggle","path":"Canvas_Menu/PanelSettings/ToggleNightMode","on":true})",
                       R"({"cmd":"click","path":"Canvas_Menu/ButtonExit"})"});
  s.insert(s.end(), {R"({"cmd":"click","path":"Canvas_Menu/Main/Buttons/ButtonPlay"})",
                     R"({"cmd":"click","path":"Canvas_Menu/PanelSettingsBeforeStart/Card/ButtonStart"})",
                     R"({"cmd":"wait_scene","name":"Game"})", R"({"cmd":"advance","seconds":3})"});
  if (sprayed) s.push_back(R"j({"cmd":"call","path":"Canvas_Game","op":"MY_EnableSpray(true)"})j");
  s.insert(s.end(), {R"({"cmd":"screenshot","file":")" + shot.string() + R"("})", R"({"cmd":"step","frames":1})",
                     R"({"cmd":"tree"})"});
  return s;
}

struct Played {
  hp::test::WindowedRun run;
  Picture picture;
};

Played play(const hp::test::TempDir& dir, const GameShot& g) {
  std::string name = std::string(g.night ? "night-" : "day-") + (g.sprayed ? "sprayed-" : "") + g.size;
  auto shot = dir / (name + ".png");
  auto script = dir / (name + ".script");
  {
    std::ofstream out(script);
    for (const std::string& line : scriptTo(shot, g.night, g.sprayed)) out << line << '\n';
  }
  Played p{hp::test::runWindowed(dir / name, {"--script", script.string(), "--seed", "7", "--ads", "never",
                                              "--window-size", g.size, "--date-url", "http://127.0.0.1:9/"}),
           {}};
  if (auto pic = hp::test::loadPicture(shot)) p.picture = std::move(*pic);
  return p;
}

// Glyphs on whatever is behind them: strokes brighter than the world, and gaps between the strokes.
// At 4:3 the whole reference width must fit, so the strokes are thin: a sixtieth of the box is text.
void expectGlyphs(const Picture& p, Region r) {
  int area = (r.x1 - r.x0) * (r.y1 - r.y0);
  int bright = p.countLuminance(r.x0, r.y0, r.x1, r.y1, 225, 255);
  EXPECT_GT(bright, area / 60) << "no text in the clock";
  EXPECT_LT(bright, area / 2) << "a flat light box, not text";
}

struct SizeCase {
  const char* name;
  const char* size;
  int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size; }

class GameWindow : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GameWindow, TheSchoolTheTeacherAndTheClockAreDrawn) {
  hp::test::TempDir dir;
  auto [name, size, w, h] = GetParam();
  Played g = play(dir, {false, size});
  HP_ASSERT_WINDOWED(g.run);
  const Picture& p = g.picture;
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  EXPECT_GT(p.distinctColours(), 150) << "a blank or flat picture";
  expectGlyphs(p, scaled(kClock, w, h));
  // The teacher's dark blue jacket at the bottom centre, right in front of the camera.
  int jacket = 0;
  for (int y = h * 3 / 4; y < h; ++y)
    for (int x = w * 2 / 5; x < w * 3 / 5; ++x) {
      const unsigned char* px = &p.rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
      jacket += px[2] > px[0] + 40 && px[2] > px[1] + 20 && px[2] < 200;
    }
  EXPECT_GT(jacket, (w / 5) * (h / 4) / 20) << "no teacher in front of the camera";
  for (const char* kind : {"FigureRenderer", "CameraDolly", "KeyControls"})
    EXPECT_NE(g.run.result.out.find(kind), std::string::npos) << kind;
}

INSTANTIATE_TEST_SUITE_P(Desktop, GameWindow,
                         ::testing::Values(SizeCase{"Wide", "1280x720", 1280, 720},
                                           SizeCase{"Small", "800x600", 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

// The soda hides the school behind a picture of its own, and the clock over it stays readable.
TEST(GameWindow, TheSprayCoversTheSchoolWithItsPictureUnderTheClock) {
  hp::test::TempDir dir;
  Played sprayed = play(dir, {false, "1280x720", true});
  HP_ASSERT_WINDOWED(sprayed.run);
  const Picture& p = sprayed.picture;
  ASSERT_EQ(p.width, 1280);
  EXPECT_EQ(sprayed.run.result.err.find("no picture"), std::string::npos) << sprayed.run.result.err;
  const Region clock = scaled(kClock, p.width, p.height);  // light strokes on the dark soda
  EXPECT_GT(p.countLuminance(clock.x0, clock.y0, clock.x1, clock.y1, 200, 255),
            (clock.x1 - clock.x0) * (clock.y1 - clock.y0) / 60) << "the clock is hidden";
  int soda = 0;  // brown: red over green over blue, and dark
  const int x0 = p.width / 3, x1 = p.width * 2 / 3, y0 = p.height / 3, y1 = p.height * 2 / 3;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* px = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
      soda += px[0] > px[1] + 15 && px[1] > px[2] + 10 && px[0] < 200;
    }
  EXPECT_GT(soda, (x1 - x0) * (y1 - y0) * 3 / 4) << "the school still shows through the middle";
  int shades = 0;  // a picture, not one flat tint: splashes, drips and foam make many shades of brown
  for (int y = y0; y < y1; y += 4) shades += std::abs(int(p.luminance(x0, y)) - int(p.luminance(x0, y + 4))) > 6;
  EXPECT_GT(shades, 3) << "a flat colour over the school";
}

TEST(GameWindow, NightDarkensTheCornersNotTheCentre) {
  hp::test::TempDir dir;
  Played night = play(dir, {true});
  HP_ASSERT_WINDOWED(night.run);
  Played day = play(dir, {false});
  HP_ASSERT_WINDOWED(day.run);
  auto corners = [](const Picture& p) {
    const int k = 24, w = p.width, h = p.height;
    return (p.meanLuminance(0, 0, k, k) + p.meanLuminance(w - k, 0, w, k) + p.meanLuminance(0, h - k, k, h) +
            p.meanLuminance(w - k, h - k, w, h)) / 4;
  };
  auto centre = [](const Picture& p) {
    return p.meanLuminance(p.width / 2 - 60, p.height / 2 - 60, p.width / 2 + 60, p.height / 2 + 60);
  };
  EXPECT_LT(corners(night.picture), corners(day.picture) * 0.6f);
  EXPECT_NEAR(centre(night.picture), centre(day.picture), centre(day.picture) * 0.15f);
}

}  // namespace

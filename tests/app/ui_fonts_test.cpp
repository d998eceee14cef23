// The UI font atlas has a real glyph (not the "?" fallback) for the letters of the scripts the game's
// texts may be written in, at every size they are drawn at; built on the CPU, so no window is needed.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/ui_fonts.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core

// Baked as the window bakes it, on a thread of its own.
struct Atlas {
  hp::render::UiFontBake bake;
  std::vector<ImFont*> fonts;
  Atlas() {
    bake.start(kFont);
    fonts = bake.wait();
  }

  // The characters of the UTF-8 `text` that the font it is drawn with at `pixels` has no glyph for.
  std::string missing(const std::string& text, float pixels) const {
    const ImFont* font = hp::render::fontFor(fonts, pixels, text);
    std::string out;
    for (const char* p = text.c_str(); *p;) {
      unsigned int c = 0;
      const char* start = p;
      p += ImTextCharFromUtf8(&c, p, nullptr);
      if (c < 0x20) continue;  // line breaks and tabs are layout, not glyphs
      if (!font->FindGlyphNoFallback(ImWchar(c))) out.append(start, p) += ' ';
    }
    return out;
  }
};

constexpr float kDrawnSizes[] = {12, 18, 24, 30, 40, 48, 60, 80, 120};  // pixels

TEST(UiFonts, TheLettersOfLatinGreekAndCyrillicAreDrawnAtEverySize) {
  Atlas a;
  ASSERT_EQ(a.fonts.size(), 4u);
  const struct {
    const char* script;
    const char* letters;
  } cases[] = {
      {"Latin-1", "Hall Pass: élève, Straße, ¿qué?"},
      {"Latin Extended-A", "Zażółć gęślą jaźń, Čeština, Ğüneş, Őrült"},
      {"Latin Extended-B", "Șanț, Ţară, ǅ"},
      {"Greek", "Ωμέγα, Άλφα, ΐ"},
      {"Cyrillic", "Жёлтый, Їжак, Ђак"},
      {"punctuation and currency", "— « » … € ₽"},
  };
  for (const auto& c : cases)
    for (float px : kDrawnSizes) EXPECT_EQ(a.missing(c.letters, px), "") << c.script << " at " << px << " px";
}

TEST(UiFonts, TextIsDrawnFromTheNearestLargerSizeThatHasItsLetters) {
  Atlas a;
  ASSERT_EQ(a.fonts.size(), 4u);
  const struct {
    const char* text;
    float pixels;
    float drawnFrom;
  } cases[] = {
      {"PLAY", 10, 18},        {"PLAY", 18, 18},         {"PLAY", 19, 30},
      {"PLAY", 64, 80},        {"PLAY", 200, 80},        {"ИГРАТЬ — 50 €", 64, 80},
      {"Zażółć", 64, 48},      {"Ωμέγα", 80, 48},        {"Ωμέγα", 30, 30},
      {"Їжак", 64, 80},        {"\xF0\x9F\x98\x80", 64, 80},  // no size has it: the nearest draws "?"
  };
  for (const auto& c : cases)
    EXPECT_EQ(hp::render::fontFor(a.fonts, c.pixels, c.text)->FontSize, c.drawnFrom) << c.text << " at " << c.pixels;
}

TEST(UiFonts, TheGameDataTextsHaveEveryGlyph) {
  Atlas a;
  for (const auto& entry : fs::directory_iterator(HP_SOURCE_DIR "/data")) {
    if (entry.path().extension() != ".toml") continue;
    std::ifstream in(entry.path());
    std::string text{std::istreambuf_iterator<char>(in), {}};
    for (float px : kDrawnSizes) EXPECT_EQ(a.missing(text, px), "") << entry.path().filename() << " at " << px;
    EXPECT_EQ(hp::render::fontFor(a.fonts, 80, text)->FontSize, 80) << entry.path().filename() << " is drawn scaled up";
  }
}

TEST(UiFonts, AMissingFontFileAddsNothing) {
  ImFontAtlas atlas;
  EXPECT_TRUE(hp::render::addUiFonts(atlas, "/nonexistent/font.ttf").empty());
  EXPECT_TRUE(atlas.Fonts.empty());
  hp::render::UiFontBake bake;
  bake.start("/nonexistent/font.ttf");
  EXPECT_TRUE(bake.wait().empty());
  EXPECT_TRUE(bake.atlas().Fonts.empty());
}

}  // namespace

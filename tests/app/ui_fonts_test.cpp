// The UI font atlas has a real glyph (not the "?" fallback) for the letters of the scripts the game's
// texts may be written in, at every baked size; built on the CPU, so no window is needed.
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

  // The characters of the UTF-8 `text` that some baked size has no glyph for.
  std::string missing(const std::string& text) const {
    std::string out;
    for (const char* p = text.c_str(); *p;) {
      unsigned int c = 0;
      const char* start = p;
      p += ImTextCharFromUtf8(&c, p, nullptr);
      if (c < 0x20) continue;  // line breaks and tabs are layout, not glyphs
      for (ImFont* f : fonts)
        if (!f->FindGlyphNoFallback(ImWchar(c))) {
          out.append(start, p) += ' ';
          break;
        }
    }
    return out;
  }
};

TEST(UiFonts, EveryBakedSizeHasTheLettersOfLatinGreekAndCyrillic) {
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
  for (const auto& c : cases) EXPECT_EQ(a.missing(c.letters), "") << c.script;
}

TEST(UiFonts, TheGameDataTextsHaveEveryGlyph) {
  Atlas a;
  for (const auto& entry : fs::directory_iterator(HP_SOURCE_DIR "/data")) {
    if (entry.path().extension() != ".toml") continue;
    std::ifstream in(entry.path());
    std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(a.missing(text), "") << entry.path().filename();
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

#include "engine/render/ui_fonts.h"

#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8

namespace hp::render {
namespace {

// Baked sizes in pixels: text is drawn from the nearest larger one, so it is scaled down (only text
// above the largest is scaled up). Few sizes keep the atlas small: it is built before the first frame.
constexpr float kFontSizes[] = {18, 30, 48, 80};
constexpr float kOversampleBelow = 40;  // smaller sizes are rasterised at twice the width
// The largest size is most of the atlas: it has the letters the game's own texts are written in
// (Latin-1 and Russian), and a text with others is drawn from the next size down, scaled up.
constexpr float kCommonLettersFrom = 60;

const ImWchar kAllRanges[] = {
    0x0020, 0x024F,  // Latin-1 and Latin Extended-A and -B (Polish, Czech, Turkish, Romanian...)
    0x0370, 0x03FF,  // Greek
    0x0400, 0x04FF,  // Cyrillic
    0x2010, 0x205E,  // punctuation
    0x20AC, 0x20BD,  // currency signs
    0,
};

const ImWchar kCommonRanges[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1
    0x0400, 0x045F,  // Russian, with the letters of Ukrainian, Belarusian and Serbian
    0x2010, 0x205E,  // punctuation
    0x20AC, 0x20BD,  // currency signs
    0,
};

bool hasEveryGlyph(const ImFont& font, std::string_view text) {
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end;) {
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
    if (c >= 0x20 && c <= IM_UNICODE_CODEPOINT_MAX && !font.FindGlyphNoFallback(ImWchar(c))) return false;
  }
  return true;
}

}  // namespace

std::vector<ImFont*> addUiFonts(ImFontAtlas& atlas, const std::filesystem::path& fontFile) {
  std::vector<ImFont*> fonts;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fontFile, ec)) return fonts;
  for (float size : kFontSizes) {
    ImFontConfig cfg;
    cfg.OversampleH = size < kOversampleBelow ? 2 : 1;
    fonts.push_back(atlas.AddFontFromFileTTF(fontFile.c_str(), size, &cfg,
                                             size < kCommonLettersFrom ? kAllRanges : kCommonRanges));
  }
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;  // a GL of today takes any height
  return fonts;
}

ImFont* fontFor(const std::vector<ImFont*>& fonts, float pixels, std::string_view text) {
  std::size_t nearest = 0;
  while (nearest + 1 < fonts.size() && fonts[nearest]->FontSize < pixels) ++nearest;
  for (std::size_t i = nearest; i < fonts.size(); ++i)
    if (hasEveryGlyph(*fonts[i], text)) return fonts[i];
  for (std::size_t i = nearest; i-- > 0;)
    if (hasEveryGlyph(*fonts[i], text)) return fonts[i];
  return fonts[nearest];
}

void UiFontBake::start(std::filesystem::path fontFile) {
  file_ = std::move(fontFile);
  baked_ = std::async(std::launch::async, [this] {
    std::vector<ImFont*> fonts = addUiFonts(atlas_, file_);
    if (!fonts.empty()) atlas_.Build();
    return fonts;
  });
}

}  // namespace hp::render

#include "engine/render/ui_fonts.h"

#include <imgui.h>

namespace hp::render {
namespace {

// Baked sizes in pixels: text is drawn from the nearest larger one, so it is scaled down (only text
// above the largest is scaled up). Few sizes keep the atlas small: it is built before the first frame.
constexpr float kFontSizes[] = {18, 30, 48, 80};
constexpr float kOversampleBelow = 40;  // smaller sizes are rasterised at twice the width

const ImWchar kRanges[] = {
    0x0020, 0x024F,  // Latin-1 and Latin Extended-A and -B (Polish, Czech, Turkish, Romanian...)
    0x0370, 0x03FF,  // Greek
    0x0400, 0x04FF,  // Cyrillic
    0x2010, 0x205E,  // punctuation
    0x20AC, 0x20BD,  // currency signs
    0,
};

}  // namespace

std::vector<ImFont*> addUiFonts(ImFontAtlas& atlas, const std::filesystem::path& fontFile) {
  std::vector<ImFont*> fonts;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fontFile, ec)) return fonts;
  for (float size : kFontSizes) {
    ImFontConfig cfg;
    cfg.OversampleH = size < kOversampleBelow ? 2 : 1;
    fonts.push_back(atlas.AddFontFromFileTTF(fontFile.c_str(), size, &cfg, kRanges));
  }
  return fonts;
}

void UiFontBake::start(std::filesystem::path fontFile) {
  baked_ = std::async(std::launch::async, [this, file = std::move(fontFile)] {
    std::vector<ImFont*> fonts = addUiFonts(atlas_, file);
    if (!fonts.empty()) atlas_.Build();
    return fonts;
  });
}

}  // namespace hp::render

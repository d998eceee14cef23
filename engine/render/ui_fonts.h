#pragma once
// The UI's font atlas: one font file baked at a few sizes, with the glyphs of the scripts the game's
// texts and their translations are written in (Latin with its extensions, Greek, Cyrillic); the
// largest size has only the commonest of them.
#include <imgui.h>

#include <filesystem>
#include <future>
#include <string_view>
#include <vector>

namespace hp::render {

// Adds the file at every baked size, smallest first; empty when the file is missing.
std::vector<ImFont*> addUiFonts(ImFontAtlas& atlas, const std::filesystem::path& fontFile);

// The font to draw `text` with at `pixels` from `fonts` (not empty, smallest first): the smallest
// at least that large with every glyph of the text, else the largest smaller one with them all (drawn
// scaled up), else the nearest one.
ImFont* fontFor(const std::vector<ImFont*>& fonts, float pixels, std::string_view text);

// The UI's fonts baked into an atlas on a thread of their own, which takes most of a start when done
// in line: started before the window opens, it is done by the first frame.
class UiFontBake {
 public:
  // The atlas to give the ImGui context; not touched outside the bake until wait().
  ImFontAtlas& atlas() { return atlas_; }
  // Starts baking the file into the atlas. ImGui counts its allocations in the current context, so
  // the caller makes no ImGui call between this and wait().
  void start(std::filesystem::path fontFile);
  // The fonts at every baked size, smallest first; empty when the file is missing.
  std::vector<ImFont*> wait() { return baked_.get(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  ImFontAtlas atlas_;
  std::future<std::vector<ImFont*>> baked_;
};

}  // namespace hp::render

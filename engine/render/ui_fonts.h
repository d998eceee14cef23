#pragma once
// The UI's font atlas: one font file baked at a few sizes, with the glyphs of the scripts the game's
// texts and their translations are written in (Latin with its extensions, Greek, Cyrillic).
#include <filesystem>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace hp::render {

// Adds the file at every baked size, smallest first; empty when the file is missing.
std::vector<ImFont*> addUiFonts(ImFontAtlas& atlas, const std::filesystem::path& fontFile);

}  // namespace hp::render

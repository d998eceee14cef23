#pragma once
// The UI's font atlas: one font file baked at a few sizes, with the glyphs of the scripts the game's
// texts and their translations are written in (Latin with its extensions, Greek, Cyrillic).
#include <GL/glew.h>

#include <filesystem>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace hp::render {

// Adds the file at every baked size, smallest first; empty when the file is missing.
std::vector<ImFont*> addUiFonts(ImFontAtlas& atlas, const std::filesystem::path& fontFile);

// Builds the atlas into a texture of one channel, read as white with that alpha: a quarter of the RGBA
// copy ImGui's backend uploads. The atlas then lets go of its pixels and its font files (its glyphs
// stay), so nothing of it is held twice. The caller deletes the texture.
GLuint uploadFontAtlas(ImFontAtlas& atlas);

}  // namespace hp::render

#pragma once
// Pictures by name for sprites and UI images: data/sprites/<name>.png, else the picture book's
// drawing of that name, made on first use. A name with neither gets plain white (the renderer's
// colour shows) and one warning. A sprite file that is not a regular file (a FIFO would hold the
// window up), is over 16 MiB or over 4096 pixels a side is refused with a warning and not used.
#include "engine/render/gl.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/picture_book.h"

namespace hp::render {

// The picture as a texture with all its smaller levels, drawn smoothly and clamped at its edges.
GLuint makeTexture(const Picture& pic);

class TextureCache {
 public:
  TextureCache(std::filesystem::path spriteDir, const PictureBook& pictures);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The picture's texture, or the white one for an empty or unknown name.
  GLuint get(std::string_view name);
  GLuint white() const { return white_; }
  // Textures made so far, one a name, less those let go of; a frame that moves this made one.
  std::size_t count() const { return made_; }
  // From now on the names asked for are counted as the next scene's.
  void beginScene() { asked_.clear(); }
  // Lets go of the textures the scene begun last has not asked for (a software GL holds each in the
  // process's memory): the pictures of screens no longer shown. One asked for again is read anew.
  void dropUnasked();

 private:
  GLuint load(const std::string& name);

  std::filesystem::path dir_;
  const PictureBook& pictures_;
  std::map<std::string, GLuint, std::less<>> textures_;
  std::set<std::string, std::less<>> asked_;  // since beginScene()
  std::size_t made_ = 0;
  GLuint white_ = 0;
};

}  // namespace hp::render

#include "engine/render/texture_cache.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace hp::render {
namespace {

GLuint makeTexture(int w, int h, const unsigned char* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Names come from scene data: letters, digits, '_', '-' and '/' for folders, never "..".
bool safeName(std::string_view n) {
  return !n.empty() && n.find("..") == std::string_view::npos && n.front() != '/' &&
         std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-' || c == '/'; });
}

}  // namespace

TextureCache::TextureCache(std::filesystem::path spriteDir, const PictureBook& pictures)
    : dir_(std::move(spriteDir)), pictures_(pictures) {
  const unsigned char px[4] = {255, 255, 255, 255};
  white_ = makeTexture(1, 1, px);
}

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t != white_) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::get(std::string_view name) {
  if (name.empty()) return white_;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  std::string key(name);
  GLuint t = load(key);
  textures_.emplace(key, t);
  return t;
}

GLuint TextureCache::load(const std::string& name) {
  if (!safeName(name)) {
    log::warning("render: sprite name \"" + name + "\" is not a plain file name; drawn as a flat colour");
    return white_;
  }
  auto file = dir_ / (name + ".png");
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    if (auto drawn = pictures_.draw(name)) return makeTexture(drawn->width, drawn->height, drawn->rgba.data());
    log::warning("render: no picture " + file.string() + "; sprite \"" + name + "\" drawn as a flat colour");
    return white_;
  }
  GLuint t = makeTexture(w, h, pixels);
  stbi_image_free(pixels);
  return t;
}

}  // namespace hp::render

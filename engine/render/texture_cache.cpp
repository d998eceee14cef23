#include "engine/render/texture_cache.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>

#include "engine/core/bounded_read.h"
#include "engine/core/log.h"

namespace hp::render {
namespace {

// No picture of ours comes near these; a larger one is a mistake, or a file made to eat the memory.
constexpr std::size_t kMaxSpriteFileBytes = std::size_t(16) << 20;
constexpr int kMaxSpriteSide = 4096;  // pixels, each way

// Names come from scene data: letters, digits, '_', '-' and '/' for folders, never "..".
bool safeName(std::string_view n) {
  return !n.empty() && n.find("..") == std::string_view::npos && n.front() != '/' &&
         std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-' || c == '/'; });
}

const char* refusalText(ReadRefusal r) {
  switch (r) {
    case ReadRefusal::NotRegular: return "is not a regular file";
    case ReadRefusal::TooLarge: return "is larger than 16 MiB";
    default: return "cannot be read";
  }
}

// The PNG at `file`, when there is a usable one. None there is the usual case (the picture book
// draws the name); one that is there but refused says why.
std::optional<Picture> readSprite(const std::filesystem::path& file) {
  BoundedRead r = readBoundedFile(file, kMaxSpriteFileBytes);
  if (r.refusal == ReadRefusal::Missing) return std::nullopt;
  auto refuse = [&](const std::string& why) {
    log::warning("render: sprite file " + file.string() + " " + why + "; not used");
    return std::nullopt;
  };
  if (!r) return refuse(refusalText(r.refusal));
  const auto* bytes = reinterpret_cast<const unsigned char*>(r.bytes.data());
  const int size = int(r.bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes, size, &w, &h, &n)) return refuse("is not a picture");
  if (w > kMaxSpriteSide || h > kMaxSpriteSide)
    return refuse("is larger than " + std::to_string(kMaxSpriteSide) + " pixels a side");
  unsigned char* pixels = stbi_load_from_memory(bytes, size, &w, &h, &n, 4);
  if (!pixels) return refuse("is not a picture");
  Picture p{w, h, std::vector<unsigned char>(pixels, pixels + std::size_t(w) * std::size_t(h) * 4)};
  stbi_image_free(pixels);
  return p;
}

}  // namespace

// The smaller levels are halved here rather than by glGenerateMipmap: a software GL compiles a
// shader of its own to make them, tens of milliseconds for each new shape of texture. The filter is
// set before the first upload: a GL that sees the default one guesses a texture of one level, and on
// the second level's upload makes the whole chain beside it, holding the first level twice until the
// texture is first drawn (for good, for one never drawn).
GLuint makeTexture(const Picture& pic) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  auto upload = [](int level, const Picture& p) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  };
  int level = 0;
  upload(level, pic);
  Picture smaller;
  for (const Picture* from = &pic; from->width > 1 || from->height > 1; from = &smaller) {
    smaller = halved(*from);
    upload(++level, smaller);
  }
  return t;
}

TextureCache::TextureCache(std::filesystem::path spriteDir, const PictureBook& pictures)
    : dir_(std::move(spriteDir)), pictures_(pictures) {
  white_ = makeTexture(Picture{1, 1, {255, 255, 255, 255}});
}

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t != white_) glDeleteTextures(1, &t);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::get(std::string_view name) {
  if (name.empty()) return white_;
  if (!asked_.contains(name)) asked_.emplace(name);
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  std::string key(name);
  GLuint t = load(key);
  textures_.emplace(key, t);
  ++made_;
  return t;
}

void TextureCache::dropUnasked() {
  std::erase_if(textures_, [this](const auto& kv) {
    if (asked_.contains(kv.first)) return false;
    if (kv.second != white_) glDeleteTextures(1, &kv.second);
    return true;
  });
}

GLuint TextureCache::load(const std::string& name) {
  if (!safeName(name)) {
    log::warning("render: sprite name \"" + name + "\" is not a plain file name; drawn as a flat colour");
    return white_;
  }
  auto file = dir_ / (name + ".png");
  std::optional<Picture> pic = readSprite(file);
  if (!pic) pic = pictures_.draw(name);
  if (!pic) {
    log::warning("render: no picture " + file.string() + "; sprite \"" + name + "\" drawn as a flat colour");
    return white_;
  }
  return makeTexture(*pic);
}

}  // namespace hp::render

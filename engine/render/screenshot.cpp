/*
 * Copies the back buffer into memory, encodes it there as a PNG and hands the finished bytes to an
 * atomic write. The target is checked first, so a refused path costs no read-back and creates no
 * folder. The GL context must be current on the calling thread. Picking a free name is separate
 * and needs no GL.
 */
#include "engine/render/screenshot.h"

#include <stb/stb_image_write.h>

#include <ctime>
#include <vector>

#include "engine/core/atomic_write.h"
#include "engine/render/gl.h"

namespace hp::render {

namespace fs = std::filesystem;

namespace {

// A new picture may take the place of a regular file; a folder is refused, and so is a symbolic link,
// whose target a player would not expect a screenshot to overwrite.
bool mayWrite(const fs::path& file, std::string& error) {
  if (file.empty()) error = "no file name given";
  else if (!file.has_filename()) error = file.string() + " names a folder, not a file";
  // `error` must arrive empty: text left in it by the caller counts as a refusal here.
  if (!error.empty()) return false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(file, ec);
  // Tested before `ec`, since a missing file may set an error code too and is still fine to write.
  if (st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular) return true;
  if (ec) error = "cannot look at " + file.string() + ": " + ec.message();
  else if (st.type() == fs::file_type::directory) error = file.string() + " is a folder";
  else if (st.type() == fs::file_type::symlink) error = file.string() + " is a symbolic link; it is not replaced";
  else error = file.string() + " is not a regular file";
  return false;
}

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  auto* bytes = static_cast<unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool writeFramebufferPng(const fs::path& file, glm::ivec2 size, std::string& error) {
  if (size.x <= 0 || size.y <= 0) {
    error = "the window has no pixels";
    return false;
  }
  if (!mayWrite(file, error)) return false;
  std::vector<unsigned char> px(std::size_t(size.x) * std::size_t(size.y) * 3);
  // The default alignment of 4 pads rows: 5 pixels take 15 bytes but would be stored as 16,
  // overrunning `px`.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // GL's rows run bottom-up, a PNG's top-down.
  std::vector<unsigned char> png;
  stbi_flip_vertically_on_write(1);
  int encoded = stbi_write_png_to_func(appendBytes, &png, size.x, size.y, 3, px.data(), size.x * 3);
  // The flip flag is global to stb, so it is put back for other writers.
  stbi_flip_vertically_on_write(0);
  if (!encoded) {
    error = "cannot encode the picture of " + file.string();
    return false;
  }
  return writeAtomically(file, png, error);
}

fs::path freeScreenshotName(const fs::path& folder, const std::string& prefix) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::error_code ec;
  auto name = folder / (prefix + "-" + stamp + ".png");
  // The stamp counts whole seconds, so a second picture within one gets -2. The name is not
  // reserved.
  for (int n = 2; fs::exists(name, ec); ++n) name = folder / (prefix + "-" + stamp + "-" + std::to_string(n) + ".png");
  return name;
}

}  // namespace hp::render

#include "engine/render/screenshot.h"

#include <GL/glew.h>
#include <stb/stb_image_write.h>

#include <ctime>
#include <vector>

namespace hp::render {

bool writeFramebufferPng(const std::filesystem::path& file, glm::ivec2 size, std::string& error) {
  if (size.x <= 0 || size.y <= 0) {
    error = "the window has no pixels";
    return false;
  }
  std::vector<unsigned char> px(std::size_t(size.x) * std::size_t(size.y) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // GL's rows run bottom-up, a PNG's top-down.
  stbi_flip_vertically_on_write(1);
  int ok = stbi_write_png(file.c_str(), size.x, size.y, 3, px.data(), size.x * 3);
  stbi_flip_vertically_on_write(0);
  if (!ok) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::filesystem::path freeScreenshotName(const std::filesystem::path& folder) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::error_code ec;
  auto name = folder / (std::string("hallpass-") + stamp + ".png");
  for (int n = 2; std::filesystem::exists(name, ec); ++n)
    name = folder / (std::string("hallpass-") + stamp + "-" + std::to_string(n) + ".png");
  return name;
}

}  // namespace hp::render

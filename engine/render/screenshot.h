#pragma once
// The picture in the framebuffer being drawn, as a PNG file.
#include <filesystem>
#include <string>

#include "engine/core/math.h"

namespace hp::render {

// Reads `size` pixels from the current (back) framebuffer and writes them, creating the folder. A regular
// file there is replaced whole (written beside it, then renamed over it); a folder or a symbolic link is
// refused. False with the reason in `error` when the file was not written.
bool writeFramebufferPng(const std::filesystem::path& file, glm::ivec2 size, std::string& error);

// A name in `folder` that does not exist yet: <prefix>-YYYYMMDD-HHMMSS.png, then -2, -3, ...
std::filesystem::path freeScreenshotName(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace hp::render

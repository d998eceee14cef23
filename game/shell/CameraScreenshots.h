#pragma once
// Store screenshots while developing: U saves the screen as <desktop>/Screenshots/<w>x<h>.png, never
// overwriting (a "_1" is appended until the name is new). Only works where a game view exists.
#include <filesystem>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

class CameraScreenshots : public hp::Component {
 public:
  void start() override;
  void update() override;

  // The game view's size in pixels; empty when there is no game view (headless).
  static std::optional<hp::Vec2> GetMainGameViewSize();
  // The user's desktop folder: XDG_DESKTOP_DIR, else ~/Desktop.
  static std::filesystem::path DesktopFolder();
  // base + ".png" with "_1" appended to base until no such file exists.
  static std::filesystem::path FreeName(const std::string& base);
};

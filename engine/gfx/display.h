#pragma once
// What the player wants of the game's window: fullscreen, vsync and a frame cap. The game sets it; a
// front end with a window applies it before each frame it draws, and headless nothing reads it.
#include "engine/core/engine.h"

namespace hp {

struct DisplayMode {
  bool fullscreen = false;
  bool vsync = true;
  // Frames a second at most, with or without vsync; 0 for none. Without vsync (or where the display
  // refuses it) an idle menu would otherwise spin every core it can get.
  int frameCap = 60;
  bool operator==(const DisplayMode&) const = default;
};

// A rectangle of desktop points: a window's place, or a display's.
struct DesktopArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DesktopArea&) const = default;
};

class Display final : public System {
 public:
  explicit Display(Engine&) {}
  const DisplayMode& mode() const { return mode_; }
  void setMode(const DisplayMode& mode) { mode_ = mode; }

 private:
  DisplayMode mode_;
};

}  // namespace hp

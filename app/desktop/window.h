#pragma once
// The game's SDL window with its OpenGL 3.3 core context. Sizes are in drawable pixels (what GL
// draws into); window points differ on high-DPI screens and only matter for mouse positions.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/display.h"
#include "engine/render/gl_program.h"

namespace hp::app {

struct WindowConfig {
  int width = 1280, height = 720;  // window points [Limit: > 0]
  bool vsync = true;
  std::filesystem::path icon;  // PNG shown by the window manager; none when it cannot be read
};

class Window : private render::CompileContext {
 public:
  // The window, or null with the reason in `error`.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* handle() const { return window_; }
  // The swaps wait for the display: asked for, and the display took it.
  bool vsync() const { return vsync_; }
  void setVsync(bool on);
  bool fullscreen() const;
  void setFullscreen(bool on);

  DesktopArea area() const;  // the window's, without its frame
  void moveTo(const DesktopArea& area);
  static std::vector<DesktopArea> displays();
  glm::ivec2 drawableSize() const;
  // Drawable pixels per window point, for mouse and touch positions.
  Vec2 pixelScale() const;
  void swap() { SDL_GL_SwapWindow(window_); }
  // From beginCompiles() to endCompiles(), programs are compiled in a context of the window's own
  // (see render::CompileContext), let go at the end with what the GL kept for compiling. Around the
  // making of a front end; programs made outside are compiled in the drawing context.
  void beginCompiles();
  void endCompiles();

 private:
  Window() = default;
  void enter() override;
  void leave() override;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  SDL_GLContext compiler_ = nullptr;  // between beginCompiles() and endCompiles(), when the GL gave one
  bool vsync_ = false;
  DesktopArea windowed_;  // the place before fullscreen
};

}  // namespace hp::app

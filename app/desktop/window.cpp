/*
 * Opens the SDL window with its GL context and keeps both until the destructor runs. open() builds
 * in a fixed order: video subsystem, GL attributes, window, context, GL functions, vsync. A
 * failure once the Window exists returns null and lets the destructor undo what was made.
 * beginCompiles() and endCompiles() bracket a second context that shares objects with the drawing
 * one; in between, enter() and leave() switch to it and back.
 */
#include "app/desktop/window.h"

#include <stb/stb_image.h>

#include "app/desktop/gl_context.h"
#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace hp::app {
namespace {

void setIcon(SDL_Window* window, const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    log::warning("window: no icon from " + file.string() + " (" + stbi_failure_reason() + ")");
    return;
  }
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    // The surface only borrows the pixels, so they are freed after it, below.
    SDL_SetWindowIcon(window, s);  // SDL keeps its own copy
    SDL_FreeSurface(s);
  }
  stbi_image_free(pixels);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  requestGlContext();
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow("Hall Pass", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w->window_) {
    setIcon(w->window_, config.icon);
    w->context_ = SDL_GL_CreateContext(w->window_);
  }
  // Covers a failed window too, since no context is tried without one.
  if (!w->context_) {
    error = SDL_GetError();
    return nullptr;
  }
  if (std::string missing = gl::load(SDL_GL_GetProcAddress); !missing.empty()) {
    error = "this OpenGL has no " + missing;
    return nullptr;
  }
  w->setVsync(config.vsync);
  log::info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return w;
}

void Window::beginCompiles() {
  if (compiler_) return;
  // Sharing is with whichever context is current, so the drawing context must be current here. The
  // attribute is reset afterwards so that later contexts do not share by accident.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  compiler_ = SDL_GL_CreateContext(window_);  // and makes it current
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GL_MakeCurrent(window_, context_);
  if (compiler_) render::compileProgramsIn(this);
  else log::info(std::string("window: programs compiled in the drawing context (") + SDL_GetError() + ")");
}

void Window::endCompiles() {
  if (!compiler_) return;
  // Unregistered before the context is deleted, so no later program tries to enter it.
  render::compileProgramsIn(nullptr);
  SDL_GL_DeleteContext(compiler_);
  compiler_ = nullptr;
  SDL_GL_MakeCurrent(window_, context_);
}

void Window::enter() { SDL_GL_MakeCurrent(window_, compiler_); }

// Another context sees what this one made once it is done: the programs are linked by now.
void Window::leave() {
  glFinish();
  SDL_GL_MakeCurrent(window_, context_);
}

Window::~Window() {
  endCompiles();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawableSize() const {
  glm::ivec2 s;
  SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

Vec2 Window::pixelScale() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  glm::ivec2 d = drawableSize();
  // 2560 drawable pixels across 1280 points give 2; a zero window size falls back to 1 instead of
  // dividing by zero.
  return {w > 0 ? float(d.x) / float(w) : 1.0f, h > 0 ? float(d.y) / float(h) : 1.0f};
}

void Window::setVsync(bool on) {
  // Stays false when vsync was asked for but refused, so vsync() reports what the swaps really do.
  vsync_ = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
  if (on && !vsync_) log::info("window: no vsync on this display (" + std::string(SDL_GetError()) + ")");
}

// The desktop flag includes the plain fullscreen bit, so either kind of fullscreen counts.
bool Window::fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP; }

// Back from fullscreen the window takes the place it had before: without a window manager X leaves it
// at the display's size otherwise.
void Window::setFullscreen(bool on) {
  if (on == fullscreen()) return;
  // Taken before the switch; afterwards area() would give the fullscreen size.
  if (on) windowed_ = area();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warning(std::string("window: fullscreen switch failed: ") + SDL_GetError());
    return;
  }
  if (!on) moveTo(windowed_);
}

DesktopArea Window::area() const {
  DesktopArea a;
  SDL_GetWindowPosition(window_, &a.x, &a.y);
  SDL_GetWindowSize(window_, &a.width, &a.height);
  return a;
}

void Window::moveTo(const DesktopArea& a) {
  SDL_SetWindowSize(window_, a.width, a.height);
  SDL_SetWindowPosition(window_, a.x, a.y);
}

std::vector<DesktopArea> Window::displays() {
  std::vector<DesktopArea> out;
  // A display whose bounds cannot be read is left out, so an index in the result may differ from
  // SDL's.
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
    if (SDL_Rect r; SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
  return out;
}

}  // namespace hp::app

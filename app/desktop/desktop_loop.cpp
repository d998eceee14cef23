#include "app/desktop/desktop_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <thread>
#include <vector>

#include "app/desktop/demo_scene.h"
#include "app/desktop/gamepad.h"
#include "app/desktop/render_bench.h"
#include "app/desktop/window.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/render/debug_shapes.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_painter.h"
#include "engine/ui/ui_system.h"

namespace hp::app {
namespace {

using Clock = std::chrono::steady_clock;
// Taken during static initialisation, just after the program is loaded: the start of a cold start.
const Clock::time_point kProgramStart = Clock::now();

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kLongestFrame = 0.25f;  // a stall (a dragged window, a breakpoint) is not played as time

Key keyOf(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_U: return Key::U;
    case SDL_SCANCODE_1: return Key::Alpha1;
    case SDL_SCANCODE_2: return Key::Alpha2;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_F3: return Key::F3;
    case SDL_SCANCODE_F11: return Key::F11;
    case SDL_SCANCODE_F12: return Key::F12;
    default: return Key::None;
  }
}

// Everything the window shows, hooked into the engine's frame.
class FrontEnd {
 public:
  FrontEnd(Engine& engine, Window& window)
      : engine_(engine),
        window_(window),
        textures_(engine.paths().dataRoot / "sprites"),
        scene_(textures_),
        painter_(textures_, kFont) {
    engine.onDraw = [this] { draw(); };
    engine.screen.gameViewSize = [this]() -> std::optional<Vec2> { return Vec2(window_.drawableSize()); };
    engine.screen.capture = [this](const std::filesystem::path& file) {
      captures_.push_back(file);  // written once this frame is drawn
      return true;
    };
  }
  ~FrontEnd() {
    engine_.onDraw = nullptr;
    engine_.screen = {};
  }

  void handle(const SDL_Event& e);
  // Before each frame: the UI learns the size it is drawn at.
  void prepare() {
    glm::ivec2 s = window_.drawableSize();
    if (s.x > 0 && s.y > 0) engine_.system<ui::UiSystem>().setScreenSize(s.x, s.y);
  }
  // After each frame, before the swap: the pictures asked for during it.
  bool writeCaptures();
  void capture(std::filesystem::path file) { captures_.push_back(std::move(file)); }
  void record(float seconds) { overlay_.record(seconds); }

 private:
  void draw();
  void pointer(PointerPhase phase, int x, int y) {
    Vec2 k = window_.pixelScale();
    engine_.input().pointer({phase, {float(x) * k.x, float(y) * k.y}});
  }
  void focus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    engine_.sendApplicationFocus(focused);
    engine_.sendApplicationPause(!focused);
  }

  Engine& engine_;
  Window& window_;
  render::TextureCache textures_;
  render::SceneRenderer scene_;
  render::UiPainter painter_;
  render::DevOverlay overlay_;
  render::DebugShapes shapes_;
  Gamepads gamepads_;
  std::vector<std::filesystem::path> captures_;
  bool focused_ = true;
};

void FrontEnd::handle(const SDL_Event& e) {
  if (gamepads_.handle(e, engine_.input())) return;
  switch (e.type) {
    case SDL_QUIT: engine_.requestQuit(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus(true);
      break;
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      SDL_Scancode s = e.key.keysym.scancode;
      bool alt = e.key.keysym.mod & KMOD_ALT;
      if (s == SDL_SCANCODE_F11 || (alt && s == SDL_SCANCODE_RETURN)) window_.toggleFullscreen();
      if (s == SDL_SCANCODE_F12) capture(render::freeScreenshotName(engine_.paths().userDir / "screenshots"));
      if (s == SDL_SCANCODE_F3) overlay_.toggle();
      if (Key k = keyOf(s); k != Key::None && !(alt && k == Key::Return)) engine_.input().pressKey(k);
      break;
    }
    case SDL_KEYUP:
      if (Key k = keyOf(e.key.keysym.scancode); k != Key::None) engine_.input().releaseKey(k);
      break;
    // Touch arrives as mouse events too (SDL's default), so one finger steers like the mouse.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) pointer(PointerPhase::Down, e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) pointer(PointerPhase::Up, e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION: pointer(PointerPhase::Move, e.motion.x, e.motion.y); break;
    default: break;
  }
}

void FrontEnd::draw() {
  glm::ivec2 size = window_.drawableSize();
  if (size.x <= 0 || size.y <= 0) return;  // minimised
  scene_.draw(engine_, size);
  if (overlay_.shown()) shapes_.draw(engine_, scene_.view());
  painter_.beginFrame(size, engine_.time().unscaledDeltaTime);
  if (auto* ui = engine_.findSystem<ui::UiSystem>()) painter_.paint(ui->drawList());
  overlay_.draw(scene_.stats(), engine_.scenes().activeScene().name);
  painter_.endFrame();
}

bool FrontEnd::writeCaptures() {
  bool ok = true;
  for (auto& file : captures_) {
    std::string error;
    if (render::writeFramebufferPng(file, window_.drawableSize(), error)) {
      log::info("screenshot: " + file.string());
    } else {
      log::error("screenshot: " + error);
      ok = false;
    }
  }
  captures_.clear();
  return ok;
}

WindowConfig windowConfig(const Options& opt) {
  WindowConfig c;
  c.width = opt.windowWidth;
  c.height = opt.windowHeight;
  c.vsync = !opt.benchRender && opt.fpsCap.value_or(-1) != 0;
  return c;
}

}  // namespace

std::optional<int> runDesktop(Engine& engine, const Options& opt, const std::function<bool()>& stop) {
  std::string error;
  auto window = Window::open(windowConfig(opt), error);
  if (!window) {
    log::warning("window: cannot open one (" + error + ")");
    return std::nullopt;
  }
  engine.system<AudioSystem>().openDevice();
  FrontEnd front(engine, *window);
  bool demo = !opt.demoScene.empty() || opt.benchRender;
  if (demo) registerDemoScene(engine, opt.demoScene == "night");
  engine.loadFirstScene(demo ? kDemoScene : "Entry");

  const bool shot = !opt.screenshot.empty();
  const long frameBudget = opt.frames.value_or(shot ? 1 : LONG_MAX);
  const double secondBudget = opt.seconds.value_or(opt.benchRender ? 10.0 : 1e300);
  const auto capStep = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(opt.fpsCap.value_or(0) > 0 ? 1.0 / *opt.fpsCap : 0.0));
  RenderBench bench;
  long frames = 0;
  double elapsed = 0;
  bool captured = true;
  auto last = Clock::now(), lastSwap = last;
  while (!engine.quitRequested() && !stop() && frames < frameBudget && elapsed < secondBudget) {
    for (SDL_Event e; SDL_PollEvent(&e);) front.handle(e);
    auto begin = Clock::now();
    // Screenshots step a fixed delta, so the same command draws the same picture.
    float dt = shot ? opt.fixedDelta : std::min(float(std::chrono::duration<double>(begin - last).count()), kLongestFrame);
    last = begin;
    front.prepare();
    engine.frame(dt);
    ++frames;
    elapsed += dt;
    if (shot && frames == frameBudget) front.capture(opt.screenshot);
    captured = front.writeCaptures() && captured;
    window->swap();
    auto swapped = Clock::now();
    double frameSeconds = std::chrono::duration<double>(swapped - lastSwap).count();
    if (frames == 1) bench.firstFrame(std::chrono::duration<double>(swapped - kProgramStart).count());
    else bench.frame(frameSeconds);
    front.record(float(frameSeconds));
    lastSwap = swapped;
    if (capStep.count() > 0) std::this_thread::sleep_until(begin + capStep);
  }
  if (opt.benchRender) bench.report(std::cout, window->drawableSize());
  if (shot && !captured) {
    std::cerr << "hallpass: the screenshot could not be written (see the log)\n";
    return 1;
  }
  return 0;
}

}  // namespace hp::app

#include "app/desktop/front_end.h"

#include <SDL.h>
#include <malloc.h>

#include <utility>

#include "app/desktop/wheel_turn.h"
#include "engine/core/log.h"
#include "engine/render/screenshot.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/shell/PlayerOptions.h"
#include "platform/ads/mobile_ads.h"

namespace hp::app {
namespace {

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
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return Key::Shift;
    default: return Key::None;
  }
}

// Every component on `g` and below it, active or not.
template <class Fn>
void forEachComponent(const GameObject& g, const Fn& fn) {
  for (auto& c : g.components())
    if (!c->destroyed()) fn(*c);
  for (const Transform* child : g.transform().children()) forEachComponent(child->gameObject(), fn);
}

double secondsBetween(FrontEnd::Clock::time_point a, FrontEnd::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

std::unique_ptr<render::UiFontBake> FrontEnd::bakeFonts() {
  auto fonts = std::make_unique<render::UiFontBake>();
  fonts->start("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return fonts;
}

FrontEnd::FrontEnd(Engine& engine, Window& window, std::unique_ptr<render::UiFontBake> fonts, Overrides overrides,
                   Input* controls)
    : engine_(engine),
      window_(window),
      textures_(engine.paths().dataRoot / "sprites", engine.system<PictureBook>()),
      painter_(textures_, std::move(fonts)),
      scene_(textures_, engine.system<FigureKinds>()),
      overrides_(overrides),
      shown_(engine.system<Display>().mode()),
      controls_(controls),
      frameStart_(Clock::now()) {
  if (!controls_) engine.onDraw = [this] { frameDrawn(); };
  loadListener_ = engine.scenes().sceneLoaded.subscribe([this](const SceneInfo& s) { sceneLoaded(s); });
  engine.screen.gameViewSize = [this]() -> std::optional<Vec2> { return Vec2(window_.drawableSize()); };
  engine.screen.capture = [this](const std::filesystem::path& file, Engine::CaptureDone done) {
    capture(file, std::move(done));  // written once this frame is drawn
  };
  shown_.fullscreen = window.fullscreen();  // the window opens windowed: the first frame switches it
  keepPlace();
  takeEvents();
}

FrontEnd::~FrontEnd() {
  engine_.scenes().sceneLoaded.unsubscribe(loadListener_);
  engine_.onDraw = nullptr;
  engine_.screen = {};
}

// Called by the frame between its late updates and its end: the whole picture of this frame.
void FrontEnd::frameDrawn() {
  glm::ivec2 size = window_.drawableSize();
  bool shown = size.x > 0 && size.y > 0;  // nothing to draw while minimised
  if (shown) draw(size);
  writeCaptures();  // while minimised each fails at once rather than waiting for a frame that may not come
  if (shown) window_.swap();
  auto now = Clock::now();
  double seconds = secondsBetween(frameStart_, now);
  bench_.frame(engine_.scenes().activeScene().name, seconds, made() - madeAtFrameStart_);
  overlay_.record(float(seconds));
  scene_.warmUpLeftOver();  // counted in the next frame, which has the time the paced ones leave over
  frameStart_ = now;
  madeAtFrameStart_ = made();
  takeEvents();
  applyDisplayMode();
}

// The options page (or F11) changed the display mode during the frame: the window follows at once.
void FrontEnd::applyDisplayMode() {
  const DisplayMode& wanted = engine_.system<Display>().mode();
  if (wanted == shown_) return;
  if (wanted.fullscreen != shown_.fullscreen) window_.setFullscreen(wanted.fullscreen);
  if (wanted.vsync != shown_.vsync) window_.setVsync(wanted.vsync && !overrides_.noVsync);
  shown_ = wanted;
}

// The place of the window as the player left it, for the next launch; a fullscreen window keeps the
// windowed one it will return to.
void FrontEnd::keepPlace() {
  if (overrides_.keepPlace && !window_.fullscreen()) PlayerOptions::keepPlace(engine_.prefs(), window_.area());
}

// A scene that has just been built makes everything it will draw, so its first frame makes nothing
// and costs what any other does. One that asked for the next scene while it was built (the news a
// returning player has seen) is left after one frame: making its pictures would only hold that up.
// The pictures the scene does not show are let go of.
void FrontEnd::sceneLoaded(const SceneInfo& scene) {
  auto built = Clock::now();
  if (!engine_.scenes().loadPending()) {
    textures_.beginScene();
    for (GameObject* root : engine_.roots())
      forEachComponent(*root, [this](const Component& c) {
        scene_.prepare(c);
        painter_.prepare(c);
      });
    textures_.dropUnasked();
  }
  malloc_trim(0);  // what the scene before and this load freed goes back to the system
  auto now = Clock::now();
  bench_.loaded(scene.name, secondsBetween(frameStart_, now), secondsBetween(built, now));
  frameStart_ = now;
  madeAtFrameStart_ = made();
}

void FrontEnd::draw(glm::ivec2 size) {
  scene_.draw(engine_, size);
  if (overlay_.shown()) {
    if (!shapes_) shapes_ = std::make_unique<render::DebugShapes>();
    shapes_->draw(engine_, scene_.view());
  }
  auto* ui = engine_.findSystem<ui::UiSystem>();
  // The game's UI is laid out for the window's size; a watched one keeps the recorded size.
  if (controls_ && ui)
    painter_.beginFrame(glm::ivec2(ui->screenSize()), engine_.time().unscaledDeltaTime, uiScale());
  else
    painter_.beginFrame(size, engine_.time().unscaledDeltaTime);
  std::vector<ui::Rect> widgets;
  if (ui) {
    painter_.paint(ui->drawList());
    if (auto ring = ui->focusRing()) painter_.paintFocusRing(*ring);
    if (overlay) overlay(ui->screenSize());
    if (overlay_.shown())
      for (const ui::WidgetPlace& w : ui::usableWidgets(engine_)) widgets.push_back(w.rect);
  }
  overlay_.draw(scene_.stats(), engine_.scenes().activeScene().name, Vec2(size), widgets);
  painter_.endFrame();
}

void FrontEnd::writeCaptures() {
  // Taken out first: a `done` may ask for another capture.
  for (auto& [file, done] : std::exchange(captures_, {})) {
    std::string error;
    if (render::writeFramebufferPng(file, window_.drawableSize(), error)) {
      log::info("screenshot: " + outsideText(file.string(), 4096));
    } else {
      log::error("screenshot: " + outsideText(error, 4096));
      captureFailed_ = true;
    }
    if (done) done(error);
  }
}

// Events go to the next frame's input, and the UI learns the size that frame is drawn at.
void FrontEnd::takeEvents() {
  for (SDL_Event e; SDL_PollEvent(&e);) handle(e);
  glm::ivec2 s = window_.drawableSize();
  if (!controls_ && s.x > 0 && s.y > 0) engine_.system<ui::UiSystem>().setScreenSize(s.x, s.y);
}

Vec2 FrontEnd::uiScale() {
  Vec2 ui = engine_.system<ui::UiSystem>().screenSize();
  Vec2 drawn = Vec2(window_.drawableSize());
  return {ui.x > 0 ? drawn.x / ui.x : 1, ui.y > 0 ? drawn.y / ui.y : 1};
}

void FrontEnd::handle(const SDL_Event& e) {
  if (gamepads_.handle(e, input())) return;
  switch (e.type) {
    case SDL_QUIT: engine_.requestQuit(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus(true);
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised(true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED) minimised(false);
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) keepPlace();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(e.key); break;
    // Touch arrives as mouse events too (SDL's default), so one finger steers like the mouse.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) pointer(PointerPhase::Down, e.button.x, e.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) pointer(PointerPhase::Up, e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION: pointer(PointerPhase::Move, e.motion.x, e.motion.y); break;
    case SDL_MOUSEWHEEL: wheel(e.wheel); break;
    default: break;
  }
}

void FrontEnd::key(const SDL_KeyboardEvent& e) {
  SDL_Scancode s = e.keysym.scancode;
  bool alt = e.keysym.mod & KMOD_ALT;
  if (e.type == SDL_KEYUP) {
    if (Key k = keyOf(s); k != Key::None) input().releaseKey(k);
    return;
  }
  if (e.repeat) return;
  if (s == SDL_SCANCODE_F11 || (alt && s == SDL_SCANCODE_RETURN)) {
    PlayerOptions o = PlayerOptions::current(engine_);
    o.display.fullscreen = !o.display.fullscreen;
    PlayerOptions::change(engine_, o);  // stored, and shown by the window after this frame
  }
  if (s == SDL_SCANCODE_F12) capture(render::freeScreenshotName(engine_.paths().userDir / "screenshots", "hallpass"));
  if (s == SDL_SCANCODE_F3) overlay_.toggle();
  if (Key k = keyOf(s); k != Key::None && !(alt && k == Key::Return)) input().pressKey(k);
}

Vec2 FrontEnd::viewPoint(int x, int y) {
  Vec2 k = window_.pixelScale();
  if (controls_) k /= uiScale();
  return {float(x) * k.x, float(y) * k.y};
}

void FrontEnd::pointer(PointerPhase phase, int x, int y) { input().pointer({phase, viewPoint(x, y)}); }

void FrontEnd::wheel(const SDL_MouseWheelEvent& e) {
  if (auto turn = wheelTurn(e, viewPoint(e.mouseX, e.mouseY))) input().wheel(*turn);
}

// A minimised window is the app in the background, and restoring it brings the app back (the ad
// networks show an app-open ad then); focus alone only pauses. Not every window manager takes the
// focus away from a minimised window, so minimising loses it here too.
void FrontEnd::minimised(bool on) {
  if (on == minimised_ || controls_) return;
  minimised_ = on;
  if (on) focus(false);
  ads::mobile::reportAppState(engine_, on ? ads::mobile::AppState::Background : ads::mobile::AppState::Foreground);
}

void FrontEnd::stepAside(bool away) {
  if (away) {
    focus(false);
    SDL_HideWindow(window_.handle());
    return;
  }
  SDL_ShowWindow(window_.handle());
  SDL_RaiseWindow(window_.handle());
  focus(true);
}

void FrontEnd::focus(bool focused) {
  if (focused == focused_ || controls_) return;
  focused_ = focused;
  engine_.sendFocusChange(focused);  // the audio system holds every voice while paused
}

}  // namespace hp::app

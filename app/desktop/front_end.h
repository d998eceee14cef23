#pragma once
// Everything the window shows and hears, hooked into the engine's frame: each frame draws the world,
// the UI and the developer overlay, writes the screenshots asked for during it, swaps, and then
// takes the window's events for the next frame (keys, pointer, gamepads, focus, close).
//
// Watching a replay the engine is fed by the recording, so nothing of the window may reach it: the
// keys, pointer and gamepads go to the watcher's controls instead, focus changes and the window's
// size stay out (the UI keeps the recorded size and is drawn scaled to the window), and the watcher
// says when a picture is drawn (present), once a wall frame whatever the speed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/desktop/gamepad.h"
#include "app/desktop/render_bench.h"
#include "app/desktop/window.h"
#include "engine/core/engine.h"
#include "engine/render/debug_shapes.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_painter.h"

namespace hp::app {

class FrontEnd {
 public:
  using Clock = std::chrono::steady_clock;
  // What the command line holds for this run, over the player's options.
  struct Overrides {
    bool noVsync = false;    // the swaps never wait for the display
    bool keepPlace = true;   // the window's place is the player's to keep (no --window-size)
  };
  // Before the first scene loads: every scene's load, the first one's too, makes what it draws.
  // Watching a replay, the window's input goes to `controls` (pointer positions in UI pixels).
  // `fonts` is baking (bakeFonts()): best started before the window opens, which takes longer.
  FrontEnd(Engine& engine, Window& window, std::unique_ptr<render::UiFontBake> fonts, Overrides overrides,
           Input* controls = nullptr);
  // The UI's fonts, baking on a thread of their own from now on.
  static std::unique_ptr<render::UiFontBake> bakeFonts();
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Writes the frame being drawn (the next one, between frames) into `file`; `done` hears how it went.
  void capture(std::filesystem::path file, Engine::CaptureDone done = nullptr) {
    captures_.push_back({std::move(file), std::move(done)});
  }
  // A screenshot could not be written (each failure is logged).
  bool captureFailed() const { return captureFailed_; }
  const RenderBench& bench() const { return bench_; }
  // While a replay plays in a window of its own: the game's window hides and the game loses the
  // focus (its sound holds), then both come back.
  void stepAside(bool away);
  // Watching: draws the engine as it stands, writes the screenshots, swaps and takes the events.
  void present() { frameDrawn(); }
  // Watching: painted over the UI, in UI pixels, each time a picture is drawn.
  std::function<void(Vec2 uiSize)> overlay;

 private:
  void frameDrawn();
  void sceneLoaded(const SceneInfo& scene);
  long made() const { return scene_.made() + long(textures_.count()); }
  void draw(glm::ivec2 size);
  void writeCaptures();
  void takeEvents();
  void handle(const SDL_Event& e);
  void key(const SDL_KeyboardEvent& e);
  void pointer(PointerPhase phase, int x, int y);
  void wheel(const SDL_MouseWheelEvent& e);
  Vec2 viewPoint(int x, int y);  // window coordinates to the game view's pixels
  void focus(bool focused);
  void minimised(bool on);
  void applyDisplayMode();
  void keepPlace();
  Input& input() { return controls_ ? *controls_ : engine_.input(); }
  Vec2 uiScale();  // drawn pixels per UI pixel

  Engine& engine_;
  Window& window_;
  render::TextureCache textures_;
  render::UiPainter painter_;
  render::SceneRenderer scene_;
  render::DevOverlay overlay_;
  // Made the first time the overlay is shown: its program is memory the GL keeps for good.
  std::unique_ptr<render::DebugShapes> shapes_;
  Gamepads gamepads_;
  RenderBench bench_;
  Overrides overrides_;
  DisplayMode shown_;  // what the window was last given
  struct Capture {
    std::filesystem::path file;
    Engine::CaptureDone done;
  };
  std::vector<Capture> captures_;
  Input* controls_ = nullptr;  // watching a replay
  Clock::time_point frameStart_;  // the last swap, or the end of a scene load after it
  long madeAtFrameStart_ = 0;
  Event<const SceneInfo&>::Id loadListener_ = 0;
  bool focused_ = true;
  bool minimised_ = false;
  bool captureFailed_ = false;
};

}  // namespace hp::app

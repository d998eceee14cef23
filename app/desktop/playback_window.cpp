/*
 * Plays a recorded game in a window until the player, the window, the recording or the caller's
 * stop ends it, then reports the outcome. Each pass of the loop reads the controls, advances the
 * playback by the wall time since the last pass and presents one picture. A FrontEnd is bound to
 * one engine, so the playback's leaving callback drops it and arrived builds another on the
 * session's engine, while the window and the controls outlive it.
 */
#include "app/desktop/playback_window.h"

#include <imgui.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "app/desktop/desktop_loop.h"
#include "app/playback.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"
#include "game/shell/BestTimes.h"

namespace hp::app {
namespace {

// The seek bar, in UI pixels: a strip along the bottom edge, below the screens' buttons.
struct Bar {
  float x0, x1, y, thickness;
  // A 1920x1080 UI gives x from 384 to 1862.4, y about 1056 and a thickness of 7.56; below about
  // 429 pixels of height the minimum of 3 takes over.
  static Bar of(Vec2 ui) { return {ui.x * 0.2f, ui.x * 0.97f, ui.y * 0.978f, std::max(3.0f, ui.y * 0.007f)}; }
  // Clicks count up to three thicknesses above or below the line, as a strip this thin is hard to
  // hit.
  bool hit(Vec2 p) const { return p.x >= x0 && p.x <= x1 && std::abs(p.y - y) <= thickness * 3; }
  double fraction(Vec2 p) const { return double((p.x - x0) / (x1 - x0)); }
};

std::string clock(double seconds) { return BestTimes::TimeText(int(seconds)); }

void drawBar(const Playback& p, Vec2 ui) {
  ImDrawList& dl = *ImGui::GetForegroundDrawList();
  Bar bar = Bar::of(ui);
  const float h = bar.thickness;
  // A recording without frames shows a full bar instead of dividing by zero.
  float done = p.frames() ? float(p.frame()) / float(p.frames()) : 1.0f;
  dl.AddRectFilled({0, bar.y - h * 3}, {ui.x, ui.y}, IM_COL32(0, 0, 0, 140));
  dl.AddRectFilled({bar.x0, bar.y - h / 2}, {bar.x1, bar.y + h / 2}, IM_COL32(255, 255, 255, 90), h / 2);
  float at = bar.x0 + (bar.x1 - bar.x0) * done;
  dl.AddRectFilled({bar.x0, bar.y - h / 2}, {at, bar.y + h / 2}, IM_COL32(245, 158, 46, 255), h / 2);
  dl.AddCircleFilled({at, bar.y}, h * 1.4f, IM_COL32(255, 255, 255, 255));
  std::string state = (p.paused() ? "PAUSED  " : "") + std::to_string(p.speed()) + "x  " + clock(p.seconds(p.frame())) +
                      " / " + clock(p.seconds(p.frames()));
  dl.AddText(ImGui::GetFont(), h * 4, {ui.x * 0.02f, bar.y - h * 2}, IM_COL32(255, 255, 255, 255), state.c_str());
}

// The controls the player gave this wall frame; false once the player is done watching.
bool takeControls(Input& controls, Playback& p) {
  controls.beginFrame();
  for (const Input::KeyEvent& k : controls.keyEvents())
    if (k.down && !p.apply(controlFor(k.key))) return false;
  Bar bar = Bar::of(p.session().engine().system<ui::UiSystem>().screenSize());
  // Positions arrive in UI pixels already, since the FrontEnd divides by the UI scale when it is
  // given controls. Only the press seeks, not a drag.
  for (const PointerEvent& e : controls.pointerEvents())
    if (e.phase == PointerPhase::Down && bar.hit(e.position)) p.seekToFraction(bar.fraction(e.position));
  return true;
}

}  // namespace

std::optional<int> runPlaybackWindow(const Options& opt, replay::Replay replay, const std::filesystem::path& dataRoot,
                                     const std::function<bool()>& stop) {
  using Clock = FrontEnd::Clock;
  auto began = Clock::now();
  // The size the game was played at (within reason: the file says what it likes).
  const int width = std::clamp(int(replay.start.screen.x), 320, 7680);
  // Both sizes are read before the replay is moved into the playback. A recorded 100x100 opens as
  // 320x240.
  const int height = std::clamp(int(replay.start.screen.y), 240, 4320);
  Playback playback(std::move(replay), dataRoot);
  WindowConfig config = windowConfig(opt, playback.session().engine());
  config.width = width;
  config.height = height;
  std::string error;
  auto window = Window::open(config, error);
  if (!window) {
    log::warning("window: cannot open one (" + error + ")");
    return std::nullopt;
  }
  // Each step doubles, so a speed of 4 applies Faster twice, 3 also twice, and 1 not at all.
  for (int s = 1; s < opt.replaySpeed; s *= 2) playback.apply(Control::Faster);
  Input controls;
  std::unique_ptr<FrontEnd> front;
  auto attach = [&] {
    Engine& engine = playback.session().engine();
    openSoundDevice(engine.system<AudioSystem>());
    // The watched game's window is no place of the player's to keep.
    window->beginCompiles();
    front = std::make_unique<FrontEnd>(engine, *window, FrontEnd::bakeFonts(), FrontEnd::Overrides{.keepPlace = false},
                                       &controls);
    window->endCompiles();
    front->overlay = [&playback](Vec2 ui) { drawBar(playback, ui); };
  };
  // The front end has to go while its engine still exists: its destructor unsubscribes from the
  // engine's scenes and clears its hooks.
  playback.leaving = [&] { front.reset(); };
  playback.arrived = attach;
  attach();
  const int cap = fpsCap(opt, playback.session().engine());
  // A cap of 60 gives a step of about 16.7 ms; no cap gives zero, which skips the sleep below.
  const auto capStep = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cap > 0 ? 1.0 / cap : 0.0));
  auto last = Clock::now();
  while (!stop() && !playback.over() && !playback.session().engine().quitRequested()) {
    auto begin = Clock::now();
    if (!takeControls(controls, playback)) break;
    // Measured from the start of one pass to the start of the next, so drawing and sleeping count
    // as played time.
    playback.advance(std::chrono::duration<double>(begin - last).count());
    last = begin;
    front->present();
    if (capStep.count() > 0) std::this_thread::sleep_until(begin + capStep);
  }
  if (!opt.screenshot.empty()) {
    // capture() only queues the file; the extra present() draws the picture and writes it.
    front->capture(opt.screenshot);
    front->present();
  }
  int code = reportOutcome(playback.session(), std::chrono::duration<double>(Clock::now() - began).count(), std::cout);
  front.reset();
  return code;
}

}  // namespace hp::app

#include "app/desktop/desktop_loop.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <thread>

#include "app/control/command_loop.h"
#include "app/desktop/demo_scene.h"
#include "app/desktop/front_end.h"
#include "app/desktop/window.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/sdl_mixer_backend.h"
#include "engine/core/log.h"

namespace hp::app {
namespace {

using Clock = FrontEnd::Clock;

constexpr float kLongestFrame = 0.25f;  // a stall (a dragged window, a breakpoint) is not played as time
// Frames a second when nothing else paces the loop: without vsync an idle menu would otherwise spin
// every core it can get.
constexpr int kDefaultFpsCap = 60;

WindowConfig windowConfig(const Options& opt, const EnginePaths& paths) {
  WindowConfig c;
  c.icon = paths.dataRoot / "icons/hallpass-64.png";
  c.width = opt.windowWidth;
  c.height = opt.windowHeight;
  c.vsync = !opt.benchRender && opt.fpsCap.value_or(-1) != 0;
  return c;
}

// --fps-cap wins (0: none); else the display's vsync paces the frames, or failing that the default cap.
int fpsCap(const Options& opt, const Window& window) {
  if (opt.fpsCap) return *opt.fpsCap;
  if (window.vsync()) return 0;
  log::info("window: no vsync, so at most " + std::to_string(kDefaultFpsCap) +
            " frames a second (--fps-cap N sets another cap, 0 none)");
  return kDefaultFpsCap;
}

// Frames until the game quits or a budget is spent; each one is drawn by the front end.
void runFrames(Engine& engine, const Options& opt, int cap, const std::function<bool()>& stop, FrontEnd& front) {
  const bool shot = !opt.screenshot.empty();
  const long frameBudget = opt.frames.value_or(shot ? 1 : LONG_MAX);
  const double secondBudget = opt.seconds.value_or(opt.benchRender ? 10.0 : 1e300);
  const auto capStep =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cap > 0 ? 1.0 / cap : 0.0));
  long frames = 0;
  double elapsed = 0;
  auto last = Clock::now();
  while (!engine.quitRequested() && !stop() && frames < frameBudget && elapsed < secondBudget) {
    auto begin = Clock::now();
    // Screenshots step a fixed delta, so the same command draws the same picture.
    float dt = shot ? opt.fixedDelta : std::min(std::chrono::duration<float>(begin - last).count(), kLongestFrame);
    last = begin;
    if (shot && frames + 1 == frameBudget) front.capture(opt.screenshot);
    engine.frame(dt);
    ++frames;
    elapsed += dt;
    if (capStep.count() > 0) std::this_thread::sleep_until(begin + capStep);
  }
}

}  // namespace

std::optional<int> runDesktop(Engine& engine, const Options& opt, const std::function<bool()>& stop) {
  std::string error;
  auto window = Window::open(windowConfig(opt, engine.paths()), error);
  if (!window) {
    log::warning("window: cannot open one (" + error + ")");
    return std::nullopt;
  }
  openSoundDevice(engine.system<AudioSystem>());
  FrontEnd front(engine, *window);
  bool demo = !opt.demoScene.empty();
  if (demo) registerDemoScene(engine, opt.demoScene == "night");
  engine.loadFirstScene(demo ? kDemoScene : "Entry");
  // The automation channel steps the frames itself; the window shows each one and takes its screenshots.
  // With --bench-render the report covers the frames it ran, so a script can time any scene.
  if (opt.commandDriven()) {
    int code = runCommandLoop(engine, opt, stop);
    if (opt.benchRender) front.bench().report(std::cout, window->drawableSize());
    return code;
  }
  runFrames(engine, opt, fpsCap(opt, *window), stop, front);
  if (opt.benchRender) front.bench().report(std::cout, window->drawableSize());
  if (front.captureFailed() && !opt.screenshot.empty()) {
    std::cerr << "hallpass: the screenshot could not be written (see the log)\n";
    return 1;
  }
  return 0;
}

}  // namespace hp::app

#include "app/desktop/desktop_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <malloc.h>
#include <iostream>
#include <thread>

#include "app/control/command_loop.h"
#include "app/desktop/demo_scene.h"
#include "app/desktop/front_end.h"
#include "app/desktop/window.h"
#include "engine/audio/audio_system.h"
#include "engine/backends/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/gfx/display.h"
#include "game/shell/MultiSceneManager.h"
#include "game/shell/PlayerOptions.h"
#include "engine/replay/replay.h"
#include "engine/gfx/picture_book.h"

namespace hp::app {

using Clock = FrontEnd::Clock;

namespace {

constexpr float kLongestFrame = 0.25f;  // a stall (a dragged window, a breakpoint) is not played as time

// SDL's video start may fork (D-Bus starts a session bus when there is none), and a child forked
// while threads of ours run can stay stuck on a lock one of them held. So it comes before them, held
// for the run; the window's own start then only counts it.
struct VideoStarted {
  bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  ~VideoStarted() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// The command line's over the player's options for this run, never in their place in the store.
FrontEnd::Overrides overrides(const Options& opt) {
  return {opt.benchRender || opt.fpsCap.value_or(-1) == 0, !opt.windowSizeGiven};
}

// --window-size asks for a window of that size, so its run starts windowed; the stored fullscreen
// stays for the runs without it.
void windowedForThisRun(Display& display) {
  DisplayMode windowed = display.mode();
  windowed.fullscreen = false;
  display.setMode(windowed);
}

// The place the player left the window at, when it still fits a display. Fullscreen follows with the
// first frame (the front end), once the display server has placed the window: leaving it then goes
// back to that place.
void restorePlace(Window& window, const Options& opt, Engine& engine) {
  if (opt.windowSizeGiven) return;
  if (auto place = PlayerOptions::savedPlace(engine.prefs(), Window::displays())) window.moveTo(*place);
}

// Frames until the game quits or a budget is spent; each one is drawn by the front end.
void runFrames(Engine& engine, const Options& opt, const std::function<bool()>& stop, FrontEnd& front) {
  const bool shot = !opt.screenshot.empty();
  const long frameBudget = opt.frames.value_or(shot ? 1 : LONG_MAX);
  const double secondBudget = opt.seconds.value_or(opt.benchRender ? 10.0 : 1e300);
  long frames = 0;
  double elapsed = 0;
  double owed = 0;  // seconds passed that no frame has been given yet (under a millisecond)
  auto last = Clock::now();
  while (!engine.quitRequested() && !stop() && frames < frameBudget && elapsed < secondBudget) {
    auto begin = Clock::now();
    // Screenshots step a fixed delta, so the same command draws the same picture. Otherwise frames
    // get whole milliseconds, the rest carried on, so a replay keeps each frame's delta in a byte.
    owed += std::min(std::chrono::duration<double>(begin - last).count(), double(kLongestFrame));
    const int ms = int(owed * 1000);
    owed -= ms / 1000.0;
    float dt = shot ? opt.fixedDelta : replay::millisecondsDelta(ms);
    last = begin;
    if (shot && frames + 1 == frameBudget) front.capture(opt.screenshot);
    engine.frame(dt);
    ++frames;
    elapsed += dt;
    if (int cap = fpsCap(opt, engine); cap > 0)
      std::this_thread::sleep_until(begin + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(1.0 / cap)));
  }
}

}  // namespace

WindowConfig windowConfig(const Options& opt, Engine& engine) {
  const Display& display = engine.system<Display>();
  WindowConfig c;
  c.icon = engine.paths().dataRoot / "icons/hallpass-64.png";
  c.width = opt.windowWidth;
  c.height = opt.windowHeight;
  c.vsync = display.mode().vsync && !overrides(opt).noVsync;
  return c;
}

// --fps-cap wins (0: none); else the options' cap, with or without vsync.
int fpsCap(const Options& opt, Engine& engine) { return opt.fpsCap.value_or(engine.system<Display>().mode().frameCap); }

std::optional<int> runDesktop(Engine& engine, const Options& opt, const std::function<bool()>& stop,
                              ReplayWatcher& watcher) {
  // glibc raises the size it maps blocks from the system at to that of each large block freed, after
  // which big temporaries (the fonts' bake, pictures read from the cache) come from the heap and their
  // pages stay with the process. A fixed size gives them back when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // That fixed size also fixes the heap's trim at 128 kB, below what the GL driver takes and frees
  // every frame: the heap's top went back to the system and came again thirty times a frame, each
  // time with fresh pages to fault in. Two MB kept at the top stop that (one still left six a frame).
  mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
  if (opt.windowSizeGiven) windowedForThisRun(engine.system<Display>());
  VideoStarted video;
  // The date, the fonts and the pictures are made while the window opens, which takes most of a start.
  MultiSceneManager::RequestDateAhead();
  auto fonts = FrontEnd::bakeFonts();
  engine.system<PictureBook>().keepIn(cacheDirFor(opt.dataDir) / "pictures");
  engine.system<PictureBook>().prepareAll();
  std::string error;
  auto window = Window::open(windowConfig(opt, engine), error);
  if (!window) {
    log::warning("window: cannot open one (" + error + ")");
    return std::nullopt;
  }
  restorePlace(*window, opt, engine);
  openSoundDevice(engine.system<AudioSystem>());
  window->beginCompiles();
  FrontEnd front(engine, *window, std::move(fonts), overrides(opt));
  window->endCompiles();
  watcher.away = [&front](bool away) { front.stepAside(away); };
  struct Back {  // the front end goes with this call; the watcher must not reach for it after
    ReplayWatcher& w;
    ~Back() { w.away = nullptr; }
  } back{watcher};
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
  runFrames(engine, opt, stop, front);
  if (opt.benchRender) front.bench().report(std::cout, window->drawableSize());
  if (front.captureFailed() && !opt.screenshot.empty()) {
    std::cerr << "hallpass: the screenshot could not be written (see the log)\n";
    return 1;
  }
  return 0;
}

}  // namespace hp::app

// hallpass: parses the command line, opens the player's store, registers the game and runs a loop.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/autoplay.h"
#include "app/control/command_loop.h"
#include "app/headless_loop.h"
#include "app/desktop_module.h"
#include "app/options.h"
#include "app/replay_session.h"
#include "app/replay_watch.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/sqlite_util.h"
#include "engine/ui/ui_system.h"
#include "engine/replay/build_id.h"
#include "game/shell/ReplayViewer.h"
#include "platform/os/open_link.h"
#include "scenes/data_error.h"
#include "scenes/registry.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// The end of a run that got as far as the engine: a store that refused its last commit turns a
// clean exit into a failed one (its error line says what was lost).
int finish(hp::Engine& engine, int code) {
  bool saved = engine.shutdown();
  return saved || code != 0 ? code : 1;
}

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// A window when there is somewhere to show it; SDL_VIDEODRIVER names one without a display (offscreen).
bool windowWanted(const hp::app::Options& opt) {
  return !opt.headless && (hasDisplay() || std::getenv("SDL_VIDEODRIVER"));
}

#ifdef HP_DESKTOP
// The front end for a wanted window; without it (missing, broken) the run ends, saying why.
const hp::app::DesktopModule* desktopModule() {
  std::string error;
  const hp::app::DesktopModule* desktop = hp::app::openDesktopModule(error);
  if (!desktop) std::cerr << "hallpass: cannot open a window: " << hp::outsideText(error, 8192) << '\n';
  return desktop;
}
#endif

// --replay: in a window when one opens, else played through headless as --verify-replay plays it.
int watchReplayFile(const hp::app::Options& opt, const std::filesystem::path& dataRoot) {
  using namespace hp;
#ifdef HP_DESKTOP
  if (windowWanted(opt)) {
    const app::DesktopModule* desktop = desktopModule();
    if (!desktop) return 1;
    std::string error;
    auto replay = app::playableReplay(opt.replay, error);
    if (!replay) return app::refuseReplay(std::cout, error);
    try {
      if (auto code = desktop->runPlaybackWindow(opt, std::move(*replay), dataRoot, [] { return gStop != 0; }))
        return *code;
    } catch (const DataError& e) {
      return app::refuseReplay(std::cout, e.what());
    }
    log::info("no window: the replay plays through headless");
  }
#endif
  return app::verifyReplay(opt.replay, dataRoot, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace hp;
  app::Options opt;
  if (auto r = app::parseCommandLine(argc, argv, opt); r.outcome == app::ParseOutcome::Exit) return r.exitCode;

  Log& logger = Log::get();
  logger.setMinLevel(opt.logLevel);
  EnginePaths paths{opt.dataRoot.empty() ? app::findDataRoot(argv[0]) : opt.dataRoot,
                    opt.dataDir.empty() ? app::defaultDataDir() : opt.dataDir};
  if (opt.buildId) {
    std::cout << replay::buildId() << '\n';
    return 0;
  }
  // Self-play and replays never open the player's store, nor the log of a data directory a game may be using.
  if (opt.autoplay) return app::runAutoplay(opt, paths.dataRoot, std::cout);
  if (!opt.verifyReplay.empty()) return app::verifyReplay(opt.verifyReplay, paths.dataRoot, std::cout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  if (!opt.replay.empty()) return watchReplayFile(opt, paths.dataRoot);
  // A store file this user may not use stops the start before anything is written (the game services
  // open theirs later, when their scene object wakes).
  const auto servicesFile = paths.userDir / "gameservices.db";
  if (std::string problem = sql::permissionProblem(servicesFile); !problem.empty()) {
    std::cerr << "hallpass: " << outsideText("cannot open game services file " + servicesFile.string() + ": " + problem, 8192)
              << '\n';
    return 1;
  }
  // The store takes the data directory's lock: a refused second copy leaves the running game's log alone.
  auto store = Prefs::open(paths.userDir / "settings.db");
  if (!store.prefs) {
    std::cerr << "hallpass: " << outsideText(store.error, 8192) << '\n';
    return 1;
  }
  logger.openFile(paths.userDir / "hallpass.log");

#ifdef HP_DESKTOP
  const app::DesktopModule* desktop = nullptr;
  if (windowWanted(opt) && !(desktop = desktopModule())) return 1;
#else
  if (opt.needsWindow()) {
    std::cerr << "hallpass: this build has no desktop front end (--screenshot, --bench-render, --demo-scene)\n";
    return 2;
  }
#endif

  Engine engine(paths, std::move(store.prefs), opt.seed);
  // Headless, the screens are laid out for the window the player would have.
  engine.system<ui::UiSystem>().setScreenSize(opt.windowWidth, opt.windowHeight);
  app::ReplayWatcher watcher(opt, paths.dataRoot);
  ReplayViewer::Set([&watcher](const std::string& bytes) { watcher.watch(bytes); });
  try {
    scenes::GameSetup setup{opt.dev, opt.dateUrl, opt.services, opt.servicesUrl, opt.ads, opt.seed};
    setup.replaysDir = paths.userDir / "replays";
    scenes::registerGame(engine, setup);
  } catch (const DataError& e) {
    std::cerr << "hallpass: " << e.what() << '\n';
    return 1;
  }
  log::info("hallpass " HP_VERSION " seed " + std::to_string(opt.seed) + ", data in " + paths.userDir.string());
  auto stop = [] { return gStop != 0; };
#ifdef HP_DESKTOP
  if (desktop) {
    // Only a player at a desktop gets links opened; headless runs log them instead.
    engine.urlOpener = [](const std::string& url) { return os::spawnOpener(url); };
    if (auto code = desktop->runDesktop(engine, opt, stop, watcher)) return finish(engine, *code);
  }
  if (opt.needsWindow()) {
    std::cerr << "hallpass: no window could be opened (see the log); --screenshot, --bench-render and --demo-scene need one\n";
    return 1;
  }
#endif
  if (!opt.headless) log::info(hasDisplay() ? "no window: running headless" : "no display: running headless");
  engine.loadFirstScene("Entry");
  int code = 0;
  if (opt.commandDriven())
    code = app::runCommandLoop(engine, opt, stop);
  else
    app::runHeadless(engine, opt, stop);
  return finish(engine, code);
}

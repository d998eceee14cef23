// hallpass: parses the command line, opens the player's store, registers the game and runs a loop.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/headless_loop.h"
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "scenes/data_error.h"
#include "scenes/registry.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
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
  logger.openFile(paths.userDir);
  auto store = Prefs::open(paths.userDir / "settings.db");
  if (!store.prefs) {
    std::cerr << "hallpass: " << store.error << '\n';
    return 1;
  }

  if (!opt.headless) {
    // The desktop front end is not part of this build yet: the game runs without a window.
    log::info(hasDisplay() ? "no desktop front end in this build: running headless"
                           : "no display: running headless");
    opt.headless = true;
  }

  Engine engine(paths, std::move(store.prefs), opt.seed);
  try {
    scenes::registerGame(engine, {opt.dev});
  } catch (const DataError& e) {
    std::cerr << "hallpass: " << e.what() << '\n';
    return 1;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  log::info("hallpass " HP_VERSION " seed " + std::to_string(opt.seed) + ", data in " + paths.userDir.string());
  engine.loadFirstScene("Entry");
  app::runHeadless(engine, opt, [] { return gStop != 0; });
  engine.shutdown();
  return 0;
}

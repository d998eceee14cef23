#pragma once
// The game in a window: the same frame as headless, then drawing, sound and input from SDL.
#include <functional>
#include <optional>

#include "app/desktop/front_end.h"
#include "app/desktop/window.h"
#include "app/options.h"
#include "app/replay_watch.h"
#include "engine/core/engine.h"

namespace hp::app {

// Opens the window, loads the first scene and runs until the engine quits, the window closes, the
// frame or second budget is spent or `stop` says so. Returns the exit code, or nothing when no
// window could be opened (the reason is logged and the engine is untouched).
// The window `engine`'s display options ask for, within what the command line says.
WindowConfig windowConfig(const Options& opt, Engine& engine);
// Frames a second at most: --fps-cap (0: none), else the options' cap, with or without vsync.
int fpsCap(const Options& opt, Engine& engine);

// While `watcher` plays a replay the game's window steps aside.
std::optional<int> runDesktop(Engine& engine, const Options& opt, const std::function<bool()>& stop,
                              ReplayWatcher& watcher);

}  // namespace hp::app

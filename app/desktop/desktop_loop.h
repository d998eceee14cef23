#pragma once
// The game in a window: the same frame as headless, then drawing, sound and input from SDL.
#include <functional>
#include <optional>

#include "app/options.h"
#include "engine/core/engine.h"

namespace hp::app {

// Opens the window, loads the first scene and runs until the engine quits, the window closes, the
// frame or second budget is spent or `stop` says so. Returns the exit code, or nothing when no
// window could be opened (the reason is logged and the engine is untouched).
std::optional<int> runDesktop(Engine& engine, const Options& opt, const std::function<bool()>& stop);

}  // namespace hp::app

#pragma once
// `--control` and `--script FILE`: the automation channel drives the game instead of a frame loop.
#include <functional>

#include "app/options.h"
#include "engine/core/engine.h"

namespace hp::app {

// Answers the commands of stdin (--control) or of the script, one JSON line each on stdout, until
// the input ends, a quit, or `stop`. Returns the exit code: 0, or 1 when a script command failed
// (one line on stderr names it; the rest of the script is not run), 2 when the script cannot be read.
int runCommandLoop(Engine& engine, const Options& opt, const std::function<bool()>& stop);

}  // namespace hp::app

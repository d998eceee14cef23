#pragma once
#include <functional>

#include "app/options.h"
#include "engine/core/engine.h"

namespace hp::app {

// Steps frames with a fixed delta until the engine quits, the frame or second budget is spent, or
// `stop` says so. As fast as it can, or paced to real time with --realtime.
void runHeadless(Engine& engine, const Options& opt, const std::function<bool()>& stop);

}  // namespace hp::app

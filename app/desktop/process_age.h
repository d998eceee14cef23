#pragma once
// How long ago the kernel started this process: a cold start counted from before the dynamic loader,
// the libraries' constructors and main, the way a player waits for it.
#include <optional>

namespace hp::app {

// Seconds since the process was created (from /proc/self/stat, to the kernel's clock tick: 10 ms on
// most systems, so up to that much too long); nothing where the system does not say.
std::optional<double> processAgeSeconds();

}  // namespace hp::app

#pragma once
// A headless engine for a test, with an in-memory store unless the test gives one.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"

namespace hp::test {

inline std::unique_ptr<Engine> makeEngine(std::unique_ptr<Prefs> prefs = nullptr, std::uint64_t seed = 1) {
  return std::make_unique<Engine>(EnginePaths{HP_SOURCE_DIR "/data", {}}, prefs ? std::move(prefs) : Prefs::inMemory(),
                                  seed);
}

// Runs n frames of dt seconds.
inline void run(Engine& e, int n, float dt = 1.0f / 60) {
  for (int i = 0; i < n; ++i) e.frame(dt);
}

// Runs frames until `seconds` of unscaled time have passed.
inline void runFor(Engine& e, double seconds, float dt = 1.0f / 60) {
  int n = int(seconds / dt + 0.5);
  run(e, n, dt);
}

}  // namespace hp::test

#pragma once
// The engine's clock. Scaled values stand still at time scale 0; unscaled ones always run.
#include <cstdint>

namespace hp {

struct Time {
  float timeScale = 1.0f;              // [Limit: >= 0]
  float fixedDeltaTime = 1.0f / 50;    // fixed physics step, seconds [Limit: > 0]
  float maximumDeltaTime = 1.0f / 3;   // longest frame the game sees; longer pauses are clipped

  // Set by the frame; read-only for components.
  float deltaTime = 0;          // scaled; inside a fixed step it reads as fixedDeltaTime
  float unscaledDeltaTime = 0;
  double time = 0;              // scaled seconds since start (fixedTime inside a fixed step)
  double unscaledTime = 0;
  double fixedTime = 0;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace hp

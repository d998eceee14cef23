/*
 * Steps the engine by a constant delta, testing quit, stop and budgets before each frame, so a
 * zero budget runs none.
 */
#include "app/headless_loop.h"

#include <chrono>
#include <thread>

namespace hp::app {

void runHeadless(Engine& engine, const Options& opt, const std::function<bool()>& stop) {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(opt.fixedDelta));
  long frames = 0;
  double elapsed = 0;
  while (!engine.quitRequested() && !stop()) {
    if (opt.frames && frames >= *opt.frames) break;
    if (opt.seconds && elapsed >= *opt.seconds) break;
    engine.frame(opt.fixedDelta);
    ++frames;
    elapsed += opt.fixedDelta;
    if (opt.realtime) {
      // Counted from the previous deadline, not from now, so shorter waits make up for a slow
      // frame.
      next += step;
      std::this_thread::sleep_until(next);
    }
  }
}

}  // namespace hp::app

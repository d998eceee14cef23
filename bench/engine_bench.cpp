// The frame's own cost: many live components, and loading a large scene.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace {

// Gives each object two kinds of work per frame: an update that turns it by 90 degrees a second,
// and a coroutine resumed once a frame.
class Spinner : public hp::Component {
 public:
  void start() override { startRoutine(spin()); }
  void update() override { transform().rotate({0, 90 * time().deltaTime, 0}); }
  hp::Routine spin() {
    for (;;) {
      ++turns;
      co_await hp::NextFrame{};
    }
  }
  long turns = 0;
};

void BM_FrameWith1000ActiveComponents(benchmark::State& state) {
  hp::Engine e({}, hp::Prefs::inMemory());
  for (int i = 0; i < 1000; ++i) e.createObject("s" + std::to_string(i)).addComponent<Spinner>();
  // One frame runs untimed, so first-frame work stays out of the figure.
  e.frame(1.0f / 60);
  for (auto _ : state) e.frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000ActiveComponents)->Unit(benchmark::kMicrosecond);

// 200 rooms with 9 props each make 200 + 1800 = 2000 objects, of which the 1800 props carry a
// Spinner.
void BM_LoadSceneOf2000Objects(benchmark::State& state) {
  hp::Log::get().setMinLevel(hp::LogLevel::Warning);
  hp::Engine e({}, hp::Prefs::inMemory());
  e.scenes().add("Big", [](hp::Engine& en) {
    for (int i = 0; i < 200; ++i) {
      auto& parent = en.createObject("room" + std::to_string(i));
      for (int k = 0; k < 9; ++k) en.createObject("prop", &parent).addComponent<Spinner>();
    }
  });
  for (auto _ : state) {
    e.scenes().loadScene("Big");
    // The timing therefore includes a whole frame besides the load, from the second iteration on
    // with the previous load's objects in it.
    e.frame(1.0f / 60);  // the load happens at the end of this frame
  }
}
BENCHMARK(BM_LoadSceneOf2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

// The settings store on a real file: a burst of writes committed by one save, and the end-of-frame
// commit of a frame that changed a few keys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/prefs.h"

namespace {

// A store in a scratch directory that goes away with it.
struct ScratchStore {
  ScratchStore() {
    char pattern[] = "/tmp/hallpass-bench-XXXXXX";
    dir = mkdtemp(pattern);
    prefs = hp::Prefs::open(dir / "settings.db").prefs;
  }
  ~ScratchStore() {
    prefs.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<hp::Prefs> prefs;
};

void BM_Save10000Writes(benchmark::State& state) {
  ScratchStore store;
  std::vector<std::string> keys;
  for (int i = 0; i < 10000; ++i) keys.push_back("Bench : Key " + std::to_string(i));
  std::int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (std::int32_t i = 0; i < 10000; ++i) store.prefs->setInt(keys[std::size_t(i)], round * 10000 + i);
    if (!store.prefs->save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Save10000Writes)->Unit(benchmark::kMillisecond);

void BM_CommitOfAFrameWithThreeChanges(benchmark::State& state) {
  ScratchStore store;
  std::int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    store.prefs->setInt("Shop : Goods", frame);
    store.prefs->setFloat("Game Settings - Volume", float(frame));
    store.prefs->setString("Last Level", std::to_string(frame));
    store.prefs->commitIfDirty();
  }
}
BENCHMARK(BM_CommitOfAFrameWithThreeChanges)->Unit(benchmark::kMicrosecond);

}  // namespace

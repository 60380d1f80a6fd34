// The sliding local search of the multi-product layer on seeded random
// lines: one `Localimprovement` per iteration, from a random placement
// (the engine's `reinsert`, not timed).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/layers/layerstartup.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "tests/engine/layers/multiproduct/randomline.h"

namespace {

// Arguments: operations, seed of the line (it decides one to three variants).
void localimprovement(benchmark::State& state)
{
  randomline line = randomline::make(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  line.cycle = 60;
  line.peak = 80;
  threadconfig = 1;
  threadconfigset = 1;
  if (!layerstartup(layerkind::multiproduct, 4)) {
    state.SkipWithError("the engine could not be started");
    return;
  }
  std::string text = line.text();
  if (loadlinetext(gapopulation, text.data(), nullptr) != -1) {
    layercleanup();
    state.SkipWithError("the line could not be loaded");
    return;
  }
  auto& x = *static_cast<mplbindi*>(gapopulation->indis[0]);
  uint32_t seed = 1;
  uint64_t stations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    x.unassignall();
    threadseeds[0] = seed++;
    x.reinsert();
    state.ResumeTiming();
    x.Localimprovement(1);
    stations += x.k;
  }
  state.counters["stations"] = static_cast<double>(stations) / static_cast<double>(state.iterations());
  state.SetLabel(std::to_string(line.percents.size()) + " variant(s)");
  layercleanup();
}

BENCHMARK(localimprovement)->Args({50, 4})->Args({100, 4})->Args({200, 4})->Args({100, 3})->Args({200, 3})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

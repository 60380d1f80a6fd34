// Generations per second and the dispatch overhead per job of the
// framework, on the toy grouping problem, for several thread
// configurations.
#include <benchmark/benchmark.h>

#include "engine/framework/dispatch.h"
#include "engine/framework/individual.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "tests/support/toyrun.h"

namespace {

// One generation step per iteration.
void generationstep(benchmark::State& state)
{
  auto config = static_cast<uint32_t>(state.range(0));
  auto objects = static_cast<uint32_t>(state.range(1));
  toyrun run(config, 32, objects, 1234);
  if (run.prepare() != -1 || finishinit(run.pop) != 3) {
    state.SkipWithError("the toy population could not be built");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(run.pop->generationstep(true));
  state.counters["generations/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// Dispatches jobs that do nothing (the evaluation of members whose scores
// are clean): what a job costs the dispatcher and the hand-over alone.
void dispatchoverhead(benchmark::State& state)
{
  auto config = static_cast<uint32_t>(state.range(0));
  auto objects = static_cast<uint32_t>(state.range(1));
  toyrun run(config, 32, objects, 1234);
  if (run.prepare() != -1 || finishinit(run.pop) != 3) {
    state.SkipWithError("the toy population could not be built");
    return;
  }
  population& p = *run.pop;
  for (auto _ : state) {
    p.clearjobs();
    for (uint32_t i = 0; i < p.P; ++i)
      p.addjob(jobevaluate, i);
    benchmark::DoNotOptimize(dispatchjobs(&p, 7));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * p.P);
}

void configurations(benchmark::internal::Benchmark* bench)
{
  for (int64_t objects : {300, 3000})
    for (int64_t config : {1, 21, 41, 81})
      bench->Args({config, objects});
  bench->ArgNames({"threads", "objects"})->UseRealTime();
}

BENCHMARK(generationstep)->Apply(configurations)->Unit(benchmark::kMillisecond);
BENCHMARK(dispatchoverhead)->Apply(configurations)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

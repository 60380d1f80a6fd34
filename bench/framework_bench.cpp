// Generations per second and the dispatch overhead per job of the
// framework, on the toy grouping problem, for several thread
// configurations; the draws of the shuffles, one by one and eight at a
// time and sixteen at a time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/framework/dispatch.h"
#include "engine/framework/individual.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/shufflesteps.h"
#include "tests/support/toyrun.h"

namespace {

// A built toy population for the benchmark's arguments (thread
// configuration, objects); false after telling the benchmark when it failed.
bool buildrun(benchmark::State& state, std::unique_ptr<toyrun>& run)
{
  run = std::make_unique<toyrun>(static_cast<uint32_t>(state.range(0)), 32, static_cast<uint32_t>(state.range(1)), 1234);
  if (run->prepare() == -1 && finishinit(run->pop) == 3)
    return true;
  state.SkipWithError("the toy population could not be built");
  return false;
}

// One generation step per iteration.
void generationstep(benchmark::State& state)
{
  std::unique_ptr<toyrun> run;
  if (!buildrun(state, run))
    return;
  for (auto _ : state)
    benchmark::DoNotOptimize(run->pop->generationstep(true));
  state.counters["generations/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

// Dispatches jobs that do nothing (the evaluation of members whose scores
// are clean): what a job costs the dispatcher and the hand-over alone.
void dispatchoverhead(benchmark::State& state)
{
  std::unique_ptr<toyrun> run;
  if (!buildrun(state, run))
    return;
  population& p = *run->pop;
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

// The draws of one shuffle of state.range(0) places, per place.
template <void (*made)(uint32_t&, uint32_t, uint32_t*)>
void drawsteps(benchmark::State& state)
{
  if ((made == &shufflestepswide && !widesteps()) || (made == &shufflestepswider && !widersteps())) {
    state.SkipWithError("this processor does not make the draws so many at a time");
    return;
  }
  const auto count = static_cast<uint32_t>(state.range(0));
  std::vector<uint32_t> steps(count);
  uint32_t seed = 57615761u;
  for (auto _ : state) {
    made(seed, count, steps.data());
    benchmark::DoNotOptimize(steps.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

BENCHMARK(drawsteps<&shufflestepsplain>)->Arg(100)->Arg(230)->Arg(1000)->Arg(4000);
BENCHMARK(drawsteps<&shufflestepswide>)->Arg(100)->Arg(230)->Arg(1000)->Arg(4000);
BENCHMARK(drawsteps<&shufflestepswider>)->Arg(100)->Arg(230)->Arg(1000)->Arg(4000);

} // namespace

BENCHMARK_MAIN();

// The product decoder and the product cost, per call, on a generated line
// of 100 operations and 20 stations that has a solution
// (`productlinetext`, seed 4): a placement from scratch (`reinsert`: the
// attribute search with its test placement, then the placement), the
// attribute search alone, and `evaluate` of a member as the start builds
// it, with the station times computed anew and cached. Then, per size,
// the scaled lines of `linefiles scaled` (seed 1: three variants, kinds
// and zones; about five operations a station): the placement from
// scratch and `evaluate` of a member as the start builds it; and the
// placement from scratch on the lines of `linefiles product` (seed 2: one
// variant, kinds and zones), where the placement walks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>
#include <string>

#include "bench/productforms.h"
#include "engine/api/tavumgga.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/threaddata.h"
#include "engine/layers/layerstartup.h"
#include "engine/product/productstartup.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"

namespace {

void quiettext(uint32_t, const char*) {}

// The engine started with the product and the line loaded, once for the
// whole program; member 0, or null after telling the benchmark.
tavuindi* member(benchmark::State& state)
{
  static tavuindi* x = [] {
    settxtwritefunc(&quiettext);
    threadconfig = 1;
    threadconfigset = 1;
    static std::string text = productlinetext(4, 100, 20);
    static char* result = nullptr;
    if (!productstartup(8) || loadlinetext(gapopulation, text.data(), &result) != -1)
      return static_cast<tavuindi*>(nullptr);
    return static_cast<tavuindi*>(gapopulation->indis[0]);
  }();
  if (x == nullptr)
    state.SkipWithError("the line could not be loaded");
  return x;
}

// The line `text` loaded in place of the line before, unless it is that
// line; its member 0, or null after telling the benchmark.
tavuindi* loadedmember(benchmark::State& state, std::string text)
{
  static tavuindi* x = nullptr;
  if (member(state) == nullptr)
    return nullptr;
  // Every line's text and result stay alive to the end of the program.
  static std::deque<std::pair<std::string, char*>> lines;
  if (lines.empty() || lines.back().first != text) {
    lines.emplace_back(std::move(text), nullptr);
    x = loadlinetext(gapopulation, lines.back().first.data(), &lines.back().second) == -1
            ? static_cast<tavuindi*>(gapopulation->indis[0])
            : nullptr;
  }
  if (x == nullptr)
    state.SkipWithError("the line could not be loaded");
  return x;
}

// The scaled line of `operations` operations, seed 1.
tavuindi* scaledmember(benchmark::State& state, int operations)
{
  return loadedmember(state, productlinetext(1, operations, std::min(256, operations / 5), scaledlineshape(1)));
}

// The line of `linefiles product` of `operations` operations, seed 2: its
// latest bounds hold, so the placement walks (the attribute search's test
// placements, then the placement itself).
tavuindi* walkedmember(benchmark::State& state, int operations)
{
  return loadedmember(state, productlinetext(2, operations, std::min(256, operations / 5)));
}

// One call per iteration, on the master's record; the counter `name` is
// the share of calls that answered true.
template <typename F> void counted(benchmark::State& state, const char* name, F call)
{
  threaddatascope scope(gapopulation->masterrecord);
  int64_t hits = 0;
  for (auto _ : state)
    hits += call() ? 1 : 0;
  state.counters[name] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}

void BM_Placement(benchmark::State& state)
{
  if (tavuindi* x = member(state))
    counted(state, "complete", [x] {
      x->reinsert();
      return x->phantom().count == 0;
    });
}
BENCHMARK(BM_Placement)->Unit(benchmark::kMicrosecond);

void BM_AttributeSearch(benchmark::State& state)
{
  if (tavuindi* x = member(state)) {
    x->clearindi();
    counted(state, "found", [x] { return x->attributesearch() != nullptr; });
  }
}
BENCHMARK(BM_AttributeSearch)->Unit(benchmark::kMicrosecond);

// `evaluate` of a complete placement; with `fresh` every station's time is
// computed again, as after a change to every station.
void evaluation(benchmark::State& state, bool fresh)
{
  tavuindi* x = member(state);
  if (x == nullptr)
    return;
  threaddatascope scope(gapopulation->masterrecord);
  // A member as the start builds it: every operation placed, empty
  // stations filled.
  if (!x->initialize(-1) || x->phantom().count != 0) {
    state.SkipWithError("no complete placement");
    return;
  }
  for (auto _ : state) {
    if (fresh)
      for (uint16_t p = 0; p < x->k; ++p)
        x->stationinfo(x->grouplist[p].number)->timevalid = 0;
    benchmark::DoNotOptimize(x->evaluate());
  }
  state.counters["stations"] = x->k;
}

void BM_EvaluateFresh(benchmark::State& state) { evaluation(state, true); }
BENCHMARK(BM_EvaluateFresh)->Unit(benchmark::kMicrosecond);

void BM_EvaluateCached(benchmark::State& state) { evaluation(state, false); }
BENCHMARK(BM_EvaluateCached)->Unit(benchmark::kMicrosecond);

// The placement from scratch on a scaled line (`reinsert`).
void BM_ScaledPlacement(benchmark::State& state)
{
  if (tavuindi* x = scaledmember(state, static_cast<int>(state.range(0))))
    counted(state, "complete", [x] {
      x->reinsert();
      return x->phantom().count == 0;
    });
}
BENCHMARK(BM_ScaledPlacement)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The placement from scratch on a line of `linefiles product`.
void BM_WalkedPlacement(benchmark::State& state)
{
  if (tavuindi* x = walkedmember(state, static_cast<int>(state.range(0))))
    counted(state, "complete", [x] {
      x->reinsert();
      return x->phantom().count == 0;
    });
}
BENCHMARK(BM_WalkedPlacement)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// `evaluate` of a member of a scaled line as the start builds it, every
// station's time computed again.
void BM_ScaledEvaluate(benchmark::State& state)
{
  tavuindi* x = scaledmember(state, static_cast<int>(state.range(0)));
  if (x == nullptr)
    return;
  threaddatascope scope(gapopulation->masterrecord);
  x->initialize(-1);
  for (auto _ : state) {
    for (uint16_t p = 0; p < x->k; ++p)
      x->stationinfo(x->grouplist[p].number)->timevalid = 0;
    benchmark::DoNotOptimize(x->evaluate());
  }
  state.counters["stations"] = x->k;
  state.counters["unplaced"] = x->phantom().count;
}
BENCHMARK(BM_ScaledEvaluate)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

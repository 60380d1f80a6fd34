// The main line chart drawn on a recording surface: one `graphdisp` of a
// built solution per iteration (window 0, then the precedence graph in
// window 2), on generated lines of 20, 100 and 256 stations with about one
// and a half operations a station (`productlinetext`). The counters give
// the primitives drawn per drawing in each window.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/productforms.h"
#include "engine/api/tavumgga.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/threaddata.h"
#include "engine/layers/layerstartup.h"
#include "engine/product/productstartup.h"
#include "engine/product/tavuindi.h"
#include "tests/support/recordingdc.h"

namespace {

void quiettext(uint32_t, const char*) {}

// The engine started once; the line of `stations` stations loaded and its
// members built, unless it is loaded already. Member 0, or null.
tavuindi* solution(int stations)
{
  static bool started = [] {
    settxtwritefunc(&quiettext);
    threadconfig = 1;
    threadconfigset = 1;
    return productstartup(2);
  }();
  static int loaded = 0;
  static std::map<int, std::string> texts;
  static char* result = nullptr;
  if (!started)
    return nullptr;
  if (loaded != stations) {
    std::string& text = texts[stations];
    // Seeds whose lines the decoder places; the first that builds is kept.
    for (uint32_t seed = 1; seed < 40; ++seed) {
      text = productlinetext(seed, stations * 3 / 2, stations);
      if (loadlinetext(gapopulation, text.data(), &result) != -1)
        continue;
      threaddatascope scope(gapopulation->masterrecord);
      const int32_t built = finishinit(gapopulation);
      if (built == 3 || built == reasonstopcondition) {
        loaded = stations;
        break;
      }
    }
    if (loaded != stations)
      return nullptr;
  }
  auto* x = static_cast<tavuindi*>(gapopulation->indis[0]);
  return x->k == stations ? x : nullptr;
}

void BM_MainChart(benchmark::State& state)
{
  const int stations = static_cast<int>(state.range(0));
  tavuindi* x = solution(stations);
  if (x == nullptr) {
    state.SkipWithError("no built solution of the line");
    return;
  }
  recordingwindows windows(false);
  threaddatascope scope(gapopulation->masterrecord);
  size_t chart = 0, graph = 0;
  for (auto _ : state) {
    windows.clear();
    x->graphdisp(0, 0);
    chart = windows.window(0).calls().size();
    graph = windows.window(2).calls().size();
  }
  state.counters["window0"] = static_cast<double>(chart);
  state.counters["window2"] = static_cast<double>(graph);
}
BENCHMARK(BM_MainChart)->Arg(20)->Arg(100)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

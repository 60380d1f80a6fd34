// Time of one station timing (`pertstationtime`) for stations of 5, 20 and
// 60 operations with 1, 3 and 6 operators, without and with operator
// positions.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/product/pertstationtime.h"
#include "tests/engine/product/perttesting.h"

namespace {

// Stations that can be booked; every answer is checked against the
// station's work before the timing is measured.
bool buildstations(benchmark::State& state, std::vector<teststation>& stations)
{
  auto n = static_cast<uint16_t>(state.range(0));
  auto operators = static_cast<uint32_t>(state.range(1));
  bool positioned = state.range(2) != 0;
  std::mt19937 rng(4242);
  pertscratch scratch;
  perttimelines lines;
  while (stations.size() < 32) {
    teststation station = randomstation(rng, n, operators, positioned);
    double value = pertstationtime(scratch, station.view(), lines, {});
    if (value >= pertnever)
      continue;
    double work = 0;
    for (uint16_t op : station.ops)
      work += station.needed[op] * station.durations[op];
    if (value < work - 1e-9) {
      state.SkipWithError("a station time below the station's work");
      return false;
    }
    stations.push_back(std::move(station));
  }
  return true;
}

void stationtiming(benchmark::State& state)
{
  std::vector<teststation> stations;
  if (!buildstations(state, stations))
    return;
  pertscratch scratch;
  perttimelines lines;
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pertstationtime(scratch, stations[next].view(), lines, {}));
    next = (next + 1) % stations.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void shapes(benchmark::internal::Benchmark* bench)
{
  bench->ArgNames({"ops", "operators", "positions"});
  for (int64_t positions : {0, 1})
    for (int64_t ops : {5, 20, 60})
      for (int64_t operators : {1, 3, 6})
        bench->Args({ops, operators, positions});
}

} // namespace

BENCHMARK(stationtiming)->Apply(shapes);

BENCHMARK_MAIN();

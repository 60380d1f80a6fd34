// The product's station time over the variants (`tavustationdata::
// stationtime`): a full timing that is stored in the station, and timings
// with one operation added or removed, which take the station's stored
// values for the variants the change cannot affect.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <span>

#include "tests/engine/product/producttesting.h"

namespace {

// A random PERT line of `ops` operations on three stations (2, 3 and 2
// operators, three variants), the stations timed and stored.
struct stationrun {
  productfixture f;
  std::unique_ptr<timedmember> m;
  uint16_t n;

  explicit stationrun(uint16_t ops) : n(ops)
  {
    randompertline random(4242, ops);
    if (f.load(random.line) != -1)
      return;
    m = std::make_unique<timedmember>(f.member(0), f.pop->masterrecord);
    if (!m->prepared) {
      m.reset();
      return;
    }
    m->place(random.placement);
    for (uint16_t s = 0; s < 3; ++s)
      m->station(s).stationtime();
  }

  // Whether the timing of station 1 with operation `op` of station 0 added
  // is what station 1 times once the operation is there (the move is
  // undone afterwards).
  bool checked(uint16_t op)
  {
    tavuinfo& from = m->station(0);
    tavuinfo& to = m->station(1);
    const uint16_t moved[1] = {op};
    const double changed = m->data.stationtime(to, -1, moved, {}).time;
    m->x.groups[to.entry->number].insertobject(op);
    const double made = to.stationtime();
    m->x.groups[from.entry->number].insertobject(op);
    from.stationtime();
    to.stationtime();
    return std::fabs(changed - made) < 1e-3 && made > 0.0;
  }
};

std::unique_ptr<stationrun> build(benchmark::State& state)
{
  auto run = std::make_unique<stationrun>(static_cast<uint16_t>(state.range(0)));
  if (run->m == nullptr || !run->checked(0) || !run->checked(1)) {
    state.SkipWithError("the line could not be set up, or a changed timing disagrees with the move");
    return nullptr;
  }
  return run;
}

// The station's own timing, stored (what `stationtime` does on a station
// whose data no longer holds).
void withoutchanges(benchmark::State& state)
{
  auto run = build(state);
  if (run == nullptr)
    return;
  tavuinfo& station = run->m->station(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(run->m->data.stationtime(station, -1, {}, {}).time);
}

// The station with one more operation, taken in turn from its neighbour
// (`addition`), or without one of its own, in turn.
void withchanges(benchmark::State& state, bool addition)
{
  auto run = build(state);
  if (run == nullptr)
    return;
  tavuinfo& station = run->m->station(1);
  uint16_t count = 0;
  const uint16_t* ops = (addition ? run->m->station(0) : station).operations(count);
  uint16_t next = 0;
  for (auto _ : state) {
    const uint16_t changed[1] = {ops[next]};
    const std::span<const uint16_t> none;
    benchmark::DoNotOptimize(
        run->m->data.stationtime(station, -1, addition ? changed : none, addition ? none : changed).time);
    next = static_cast<uint16_t>((next + 1) % count);
  }
}

void withanaddition(benchmark::State& state) { withchanges(state, true); }
void witharemoval(benchmark::State& state) { withchanges(state, false); }

void sizes(benchmark::internal::Benchmark* bench)
{
  bench->ArgNames({"ops"});
  for (int64_t ops : {15, 60, 180})
    bench->Args({ops});
}

} // namespace

BENCHMARK(withoutchanges)->Apply(sizes);
BENCHMARK(withanaddition)->Apply(sizes);
BENCHMARK(witharemoval)->Apply(sizes);

BENCHMARK_MAIN();

/*
 * Checks that pertstationtime gives the same result when several threads call it at once. Random
 * stations are timed one after another for reference, then by four threads that share the stations
 * read-only and own their scratch. Value, start times and timelines must then match the reference
 * exactly.
 */
#include "engine/product/pertstationtime.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "tests/engine/product/perttesting.h"

namespace {

struct timing {
  double value;
  std::vector<double> times;
  perttimelines lines;
};

timing timeone(const teststation& station, pertscratch& scratch)
{
  timing made;
  made.value = pertstationtime(scratch, station.view(), made.lines, {});
  // The times are copied out because the next station timed with this scratch reuses it.
  made.times.assign(scratch.times.begin(), scratch.times.begin() + station.ops.size());
  return made;
}

bool same(const perttimelines& a, const perttimelines& b)
{
  if (a.lines.size() != b.lines.size())
    return false;
  for (size_t i = 0; i < a.lines.size(); ++i) {
    if (a.lines[i].size() != b.lines[i].size())
      return false;
    for (size_t j = 0; j < a.lines[i].size(); ++j) {
      const pertinterval& x = a.lines[i][j];
      const pertinterval& y = b.lines[i][j];
      // Doubles are compared without tolerance: the same input must take the same steps, so even a
      // rounding difference counts as a failure.
      if (x.start != y.start || x.end != y.end || x.op != y.op || x.mask != y.mask)
        return false;
    }
  }
  return true;
}

// Four threads, each with its own scratch, time the same stations (each
// starting at another one) and get exactly the serial schedules.
TEST(PertStationTimeThreads, FourThreadsTimeAsSerially)
{
  std::mt19937 rng(77);
  std::vector<teststation> stations;
  for (int i = 0; i < 48; ++i)
    stations.push_back(randomstation(rng, static_cast<uint16_t>(5 + rng() % 40), 1 + rng() % 6, i % 2 == 1));

  pertscratch serialscratch;
  std::vector<timing> serial;
  for (const teststation& station : stations)
    serial.push_back(timeone(station, serialscratch));

  constexpr size_t threads = 4;
  // All slots exist before the threads start and each thread writes only to its own row, so no
  // lock is needed.
  std::vector<std::vector<timing>> parallel(threads, std::vector<timing>(stations.size()));
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      pertscratch scratch;
      for (size_t k = 0; k < stations.size(); ++k) {
        // With 48 stations thread t starts at 12 * t; thread 1 runs from 12 to 47, then from 0 to
        // 11. Each scratch thus meets the stations in another order.
        size_t s = (k + t * stations.size() / threads) % stations.size();
        parallel[t][s] = timeone(stations[s], scratch);
      }
    });
  for (auto& worker : workers)
    worker.join();

  for (size_t t = 0; t < threads; ++t)
    for (size_t s = 0; s < stations.size(); ++s) {
      SCOPED_TRACE(testing::Message() << "thread " << t << ", station " << s);
      EXPECT_EQ(parallel[t][s].value, serial[s].value);
      EXPECT_EQ(parallel[t][s].times, serial[s].times);
      EXPECT_TRUE(same(parallel[t][s].lines, serial[s].lines));
    }
}

} // namespace

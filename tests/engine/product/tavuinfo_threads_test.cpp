// Stations of different solutions timed on several threads at once, each
// solution bound to its own thread's arrays, time as they do one by one.
#include "engine/product/tavuinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/product/producttesting.h"

namespace {

// Every station of the member timed after each of a fixed series of moves.
std::vector<float> timings(timedmember& m, const std::vector<std::vector<uint16_t>>& placement)
{
  std::vector<float> times;
  m.place(placement);
  for (uint16_t round = 0; round < 40; ++round) {
    const uint16_t op = static_cast<uint16_t>(round * 7 % 14);
    const uint16_t target = m.x.grouplist[round % 3].number;
    if (m.x.groups[m.x.groupof[op]].count > 1)
      m.x.groups[target].insertobject(op);
    for (uint16_t p = 0; p < m.x.k; ++p) {
      auto& station = *static_cast<tavuinfo*>(m.x.grouplist[p].info);
      const uint16_t moved[1] = {static_cast<uint16_t>((op + 1) % 14)};
      times.push_back(station.stationtime());
      times.push_back(static_cast<float>(m.data.stationtime(station, -1, moved, {}).time));
    }
  }
  return times;
}

TEST(TavuInfoThreads, FourSolutionsOnFourThreads)
{
  productfixture f(4);
  randompertline random(77, 14);
  ASSERT_EQ(f.load(random.line), -1) << everything(f.host);
  std::vector<threaddatatype*> records(4, nullptr);
  std::vector<std::unique_ptr<timedmember>> members;
  for (uint32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(f.inst().newthreaddata(&records[i]));
    ASSERT_TRUE(f.inst().allocthreadarrays(records[i]));
    members.push_back(std::make_unique<timedmember>(f.member(i), records[i]));
    ASSERT_TRUE(members.back()->prepared);
  }
  // Each member starts from its own placement.
  std::vector<std::vector<std::vector<uint16_t>>> placements(4, random.placement);
  for (uint32_t i = 1; i < 4; ++i)
    std::rotate(placements[i].begin(), placements[i].begin() + i % 3, placements[i].end());

  std::vector<std::vector<float>> serial(4);
  for (uint32_t i = 0; i < 4; ++i)
    serial[i] = timings(*members[i], placements[i]);
  std::vector<std::vector<float>> parallel(4);
  std::vector<std::thread> threads;
  for (uint32_t i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { parallel[i] = timings(*members[i], placements[i]); });
  for (std::thread& thread : threads)
    thread.join();
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(parallel[i], serial[i]) << "member " << i;
  members.clear();
  for (threaddatatype* record : records)
    f.inst().freethreaddata(record);
}

}  // namespace

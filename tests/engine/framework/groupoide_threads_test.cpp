#include "engine/framework/groupoide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/framework/threaddata.h"
#include "tests/support/toyproblem.h"

namespace {

constexpr uint16_t untouched = 0xAAAA;

void mark(grpthdatatype* record)
{
  std::fill_n(record->groupmap, record->scratchsize, untouched);
  std::fill_n(record->sortbuffer, record->scratchsize, untouched);
}

bool marked(const uint16_t* array, uint32_t size)
{
  return std::all_of(array, array + size, [](uint16_t word) { return word == untouched; });
}

void forgethashes(groupoide& x)
{
  x.hashdirty = 1;
  for (uint32_t i = 0; i <= x.G; ++i)
    x.grouplist[i].hash = 0;
}

// The individuals are bound to the master's record; a comparison run on
// another thread must work in that thread's scratch (its own record, or a
// buffer of its own when it has none), never in the bound record, which
// the master may be using.
TEST(GroupingIndividualThreads, ComparisonsWorkInTheCallingThreadsScratch)
{
  toyproblem toy(std::vector<uint32_t>(8, 1), 10);
  toyptr x = toy.make();
  toyptr y = toy.make();
  buildgrouping(*x, {{0, 1, 2}, {3, 4}, {5}});
  buildgrouping(*y, {{5}, {4, 3}, {2, 0, 1}});
  grpthdatatype* bound = toy.record;
  grpthdatatype* own = toy.newrecord(1);
  mark(bound);
  mark(own);

  bool withrecord = false;
  bool withoutrecord = false;
  std::thread worker([&] {
    {
      threaddatascope scope(own);
      forgethashes(*x);
      forgethashes(*y);
      withrecord = x->samegenotype(y.get());
    }
    forgethashes(*x);
    forgethashes(*y);
    withoutrecord = x->samegenotype(y.get());
  });
  worker.join();

  EXPECT_TRUE(withrecord);
  EXPECT_TRUE(withoutrecord);
  EXPECT_TRUE(marked(bound->groupmap, bound->scratchsize));
  EXPECT_TRUE(marked(bound->sortbuffer, bound->scratchsize));
  EXPECT_FALSE(marked(own->groupmap, own->scratchsize));
  EXPECT_FALSE(marked(own->sortbuffer, own->scratchsize));
  toy.freerecord(own);
}

} // namespace

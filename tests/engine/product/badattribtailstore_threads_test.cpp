// The bad attribute tail store serves the placement on every thread.
#include "engine/product/badattribtailstore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Four threads store and look up at once; afterwards the store holds what
// a serial run would (every tail, no room ran out) and its order lets
// every tail be found.
TEST(BadAttribTailStoreThreads, ConcurrentStoresAndLookups)
{
  badattribtailstore store;
  ASSERT_TRUE(store.reset(8));
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&store, t] {
      for (uint32_t i = 0; i < 100; ++i) {
        std::vector<uint32_t> tail{t, i, t * i};
        store.store(tail, 1 + i % 5);
        EXPECT_TRUE(store.contains(tail));
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(store.size(), 400u);
  EXPECT_EQ(store.largest(), 5u);
  for (uint32_t t = 0; t < 4; ++t)
    for (uint32_t i = 0; i < 100; ++i)
      ASSERT_TRUE(store.contains(std::vector<uint32_t>{t, i, t * i}));
}

}  // namespace

// The store of failing tails of station masks.
#include "engine/product/badattribtailstore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tail = std::vector<uint32_t>;

TEST(BadAttribTailStore, FillsWhileThereIsRoomAndKeepsTheSmallerValues)
{
  badattribtailstore store;
  ASSERT_TRUE(store.reset(4));
  // 512 tails of one mask, values 1 to 512.
  for (uint32_t i = 0; i < badattribtailstore::capacity; ++i)
    store.store(tail{i + 100}, i + 1);
  EXPECT_EQ(store.size(), 512u);
  EXPECT_EQ(store.largest(), 512u);
  // Full: a value not below the largest is not stored.
  store.store(tail{7, 7}, 512);
  EXPECT_FALSE(store.contains(tail{7, 7}));
  // A smaller one replaces the entry of the largest value.
  store.store(tail{7, 7}, 3);
  EXPECT_TRUE(store.contains(tail{7, 7}));
  EXPECT_FALSE(store.contains(tail{100 + 511}));
  EXPECT_EQ(store.size(), 512u);
  EXPECT_EQ(store.largest(), 511u);
  for (uint32_t i = 0; i < 511; ++i)
    ASSERT_TRUE(store.contains(tail{i + 100})) << i;
}

TEST(BadAttribTailStore, TailsOfDifferentLengthsDiffer)
{
  badattribtailstore store;
  ASSERT_TRUE(store.reset(3));
  store.store(tail{5, 6}, 2);
  EXPECT_TRUE(store.contains(tail{5, 6}));
  EXPECT_FALSE(store.contains(tail{5}));
  EXPECT_FALSE(store.contains(tail{5, 6, 0}));
  EXPECT_FALSE(store.contains(tail{6, 5}));
  // Longer than the stations, or empty: not stored.
  store.store(tail{1, 2, 3, 4}, 1);
  store.store(tail{}, 1);
  EXPECT_EQ(store.size(), 1u);
  ASSERT_TRUE(store.reset(3));
  EXPECT_FALSE(store.contains(tail{5, 6}));
  EXPECT_EQ(store.largest(), 0u);
}

TEST(BadAttribTailStore, CollapseKeepsOneEntry)
{
  badattribtailstore store;
  ASSERT_TRUE(store.reset(2));
  store.store(tail{1, 2}, 9);
  store.store(tail{1, 2}, 8);
  store.store(tail{3}, 4);
  EXPECT_EQ(store.size(), 3u);
  store.collapse(tail{1, 2}, 2);
  EXPECT_EQ(store.size(), 2u);
  EXPECT_TRUE(store.contains(tail{1, 2}));
  EXPECT_EQ(store.largest(), 4u);
  store.collapse(tail{9, 9}, 1);
  EXPECT_EQ(store.size(), 2u);
}

}  // namespace

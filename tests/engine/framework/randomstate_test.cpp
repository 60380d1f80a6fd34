#include "engine/framework/randomstate.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomState, DrawsFollowTheTwoStepRule)
{
  struct {
    uint32_t state, draw, after;
  } cases[] = {
      // a = 1, b = 22695478: (1 / 1023) ^ b.
      {0, 22695478u, 22695478u},
      // a = 22695478, b = 22695477 * 22695478 + 1 (mod 2^32).
      {1, (22695478u / 1023u) ^ (22695477u * 22695478u + 1u), 22695477u * 22695478u + 1u},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.state);
    uint32_t state = c.state;
    EXPECT_EQ(randdraw(state), c.draw);
    EXPECT_EQ(state, c.after);
  }
}

TEST(RandomState, ADrawIsTwoStepsOfTheGenerator)
{
  // Edge states, then a run of draws: each one the generator's two steps.
  uint32_t run = initialrandseed;
  for (uint32_t start : {0u, 1u, 1022u, 0x80000000u, 0xFFFFFFFFu, initialrandseed}) {
    for (int i = 0; i < 1000; ++i) {
      const uint32_t state = i == 0 ? start : run;
      const uint32_t a = randstep(state);
      const uint32_t b = randstep(a);
      run = state;
      ASSERT_EQ(randdraw(run), (a / 1023u) ^ b) << state;
      ASSERT_EQ(run, b) << state;
    }
  }
}

TEST(RandomState, ADrawInARangeIsTheRemainder)
{
  uint32_t a = 12345, b = 12345;
  for (uint32_t n : {1u, 7u, 1000u, 65535u})
    EXPECT_EQ(randbelow(a, n), randdraw(b) % n);
}

TEST(RandomState, ARangeDrawsAsTheRemainderDoes)
{
  // Ranges small and large, powers of two and the largest; each against
  // the remainder of the same draws.
  for (uint32_t n : {1u, 2u, 3u, 7u, 1000u, 1023u, 65535u, 65536u, 4999u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(n);
    const randrange range(n);
    uint32_t a = n, b = n;
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(range(a), randbelow(b, n));
  }
}

TEST(RandomState, TabledRangesDrawAsTheRemainderDoes)
{
  // The table's ends, a range past it, and the ranges a shuffle of a
  // list walks down through.
  for (uint32_t n : {1u, 2u, 3u, 1023u, 4999u, 5000u, tabledranges - 1, tabledranges, tabledranges + 1, 70000u}) {
    SCOPED_TRACE(n);
    uint32_t a = n, b = n;
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(randbelow(a, n), randdraw(b) % n);
  }
  uint32_t a = 1, b = 1;
  for (uint32_t n = tabledranges; n > 0; --n)
    ASSERT_EQ(randbelow(a, n), randdraw(b) % n) << n;
}

TEST(RandomState, ASkipLeavesTheStateThatManyDrawsLeave)
{
  // Counts around the powers of two the skip composes, from edge states.
  for (uint32_t start : {0u, 1u, 0xFFFFFFFFu, initialrandseed}) {
    for (uint32_t draws : {0u, 1u, 2u, 3u, 63u, 64u, 65u, 999u, 4096u}) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", draws " << draws);
      uint32_t drawn = start;
      for (uint32_t i = 0; i < draws; ++i)
        randdraw(drawn);
      uint32_t skipped = start;
      randskip(skipped, draws);
      EXPECT_EQ(skipped, drawn);
    }
  }
}

TEST(RandomState, EachThreadStateRepeatsItsSequence)
{
  threadseeds[3] = 99;
  threadseeds[4] = 99;
  randseed = 99;
  for (int i = 0; i < 5; ++i) {
    uint32_t expected = randdraw(randseed);
    EXPECT_EQ(randdraw(threadseeds[3]), expected);
    EXPECT_EQ(randdraw(threadseeds[4]), expected);
  }
  randseed = initialrandseed;
}

} // namespace

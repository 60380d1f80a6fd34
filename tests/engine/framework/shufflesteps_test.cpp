#include "engine/framework/shufflesteps.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/randomstate.h"

namespace {

// The steps as the shuffles draw them one at a time.
std::vector<uint32_t> drawninturn(uint32_t& state, uint32_t count)
{
  std::vector<uint32_t> steps(count);
  for (uint32_t i = 0; i < count; ++i)
    steps[i] = randbelow(state, count - i);
  return steps;
}

using stepsfunction = void (*)(uint32_t&, uint32_t, uint32_t*);

void expectsame(stepsfunction made, uint32_t seed, uint32_t count)
{
  SCOPED_TRACE(testing::Message() << "seed " << seed << ", count " << count);
  uint32_t expectedstate = seed;
  const std::vector<uint32_t> expected = drawninturn(expectedstate, count);
  uint32_t state = seed;
  // One place more, which must stay untouched.
  std::vector<uint32_t> steps(count + 1, 0xdeadbeefu);
  made(state, count, steps.data());
  EXPECT_EQ(state, expectedstate);
  EXPECT_EQ(steps[count], 0xdeadbeefu);
  for (uint32_t i = 0; i < count; ++i)
    ASSERT_EQ(steps[i], expected[i]) << "place " << i;
}

// Every count up to a few blocks (the last draws one by one), ranges on
// both sides of the tabled ones and ranges past 2^16, from states that
// include the generator's fixed points of the low bits.
TEST(ShuffleSteps, TheDrawsAndTheStateAreThoseOfTheDrawsInTurn)
{
  const uint32_t seeds[] = {0u, 1u, 57615761u, 0x80000000u, 0xffffffffu, 123456789u};
  for (stepsfunction made : {&shufflestepsplain, &shufflestepswide, &shufflestepswider, &shufflesteps}) {
    if ((made == &shufflestepswide && !widesteps()) || (made == &shufflestepswider && !widersteps()))
      continue;
    for (uint32_t seed : seeds) {
      for (uint32_t count = 0; count <= 40; ++count)
        expectsame(made, seed, count);
      for (uint32_t count : {1000u, 8191u, 8192u, 8193u, 8200u, 70001u})
        expectsame(made, seed, count);
    }
  }
}

// Many draws from many states: a quotient off by one in the rounding of a
// product would show in some of them.
TEST(ShuffleSteps, ManyDrawsAgreeWithTheDrawsInTurn)
{
  if (!widesteps())
    GTEST_SKIP() << "this processor makes the draws one by one";
  for (stepsfunction made : {&shufflestepswide, &shufflestepswider}) {
    if (made == &shufflestepswider && !widersteps())
      continue;
    uint32_t seed = 99;
    for (int run = 0; run < 200; ++run) {
      expectsame(made, seed, 4096);
      seed = randstep(seed) ^ 0x9e3779b9u;
    }
  }
}

} // namespace

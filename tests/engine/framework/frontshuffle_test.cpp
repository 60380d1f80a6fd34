#include "engine/framework/frontshuffle.h"

#include <numeric>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The full shuffle the lazy one stands for, written out: place i takes the
// element at i + a draw below count - i.
std::vector<uint16_t> fullshuffle(std::vector<uint16_t> list, uint32_t& state)
{
  for (uint32_t i = 0; i + 1 < list.size(); ++i)
    std::swap(list[i], list[i + randbelow(state, static_cast<uint32_t>(list.size()) - i)]);
  return list;
}

std::vector<uint16_t> numbered(uint32_t count)
{
  std::vector<uint16_t> list(count);
  std::iota(list.begin(), list.end(), uint16_t{0});
  return list;
}

TEST(FrontShuffle, ThePlacesReadAreTheFullShufflesAndTheStateMovesPastItAll)
{
  struct {
    uint32_t count, read;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 3}, {17, 5}, {500, 10}, {1000, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << ", read " << c.read);
    uint32_t fullstate = 4242;
    const std::vector<uint16_t> expected = fullshuffle(numbered(c.count), fullstate);
    uint32_t state = 4242;
    std::vector<uint16_t> list = numbered(c.count);
    frontshuffle<uint16_t> shuffled(list.data(), c.count, state);
    // The caller draws on before reading: its next draws follow the shuffle's.
    EXPECT_EQ(state, fullstate);
    for (uint32_t i = 0; i < c.read; ++i)
      ASSERT_EQ(shuffled[i], expected[i]) << "place " << i;
  }
}

TEST(FrontShuffle, PlacesReadOutOfOrderAreThoseInOrder)
{
  uint32_t fullstate = 7;
  const std::vector<uint16_t> expected = fullshuffle(numbered(64), fullstate);
  uint32_t state = 7;
  std::vector<uint16_t> list = numbered(64);
  frontshuffle<uint16_t> shuffled(list.data(), 64, state);
  for (uint32_t i : {40u, 3u, 63u, 0u, 41u, 40u})
    EXPECT_EQ(shuffled[i], expected[i]) << "place " << i;
}

} // namespace

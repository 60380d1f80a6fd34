// The station needs of the attribute groups against the group test itself.
#include "engine/product/tavutables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/framework/randomstate.h"

namespace {

using groups = std::array<uint32_t, 4>;

// The groups of the run for one test, put back after it.
class withgroups {
public:
  explicit withgroups(const groups& g)
  {
    std::copy(std::begin(groupmask), std::end(groupmask), saved_.begin());
    std::copy(g.begin(), g.end(), std::begin(groupmask));
  }
  ~withgroups() { std::copy(saved_.begin(), saved_.end(), std::begin(groupmask)); }
  withgroups(const withgroups&) = delete;
  withgroups& operator=(const withgroups&) = delete;

private:
  groups saved_{};
};

// For kinds alone, disjoint groups, nested ones, repeated ones and groups
// left at 0, every station mask and operation mask of the low ten bits
// (and a few wide ones) meets the needs exactly when it meets the groups.
TEST(StationNeeds, AMaskMeetsTheNeedsExactlyWhenItMeetsTheGroups)
{
  const groups cases[] = {
      {kindbits, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {kindbits, 8u | 16u, 32u | 64u, 0xFFFFFFFFu},
      {kindbits, 3u, 1u, 0xFFFFFFFFu},
      {kindbits, kindbits, 8u, 8u | 16u},
      {0u, 8u | 16u, 0u, 0u},
      {0u, 0u, 0u, 0u},
      {kindbits, 0x3F8u, 0x38u, 0x200u},
  };
  uint32_t state = 12345u;
  for (const groups& g : cases) {
    SCOPED_TRACE(testing::Message() << g[0] << " " << g[1] << " " << g[2] << " " << g[3]);
    withgroups run(g);
    for (uint32_t station = 0; station < 1024u + 8u; ++station) {
      const uint32_t stationmask = station < 1024u ? station : randdraw(state) | randdraw(state) << 16;
      uint32_t needs[4];
      const uint32_t count = stationneeds(stationmask, needs);
      ASSERT_LE(count, 4u);
      for (uint32_t op = 0; op < 1024u + 8u; ++op) {
        const uint32_t mask = op < 1024u ? op : randdraw(state) | randdraw(state) << 16;
        bool meets = true;
        for (uint32_t k = 0; k < count; ++k)
          meets = meets && (mask & needs[k]) != 0;
        ASSERT_EQ(meets, attributesmeet(stationmask & mask)) << "station " << stationmask << ", operation " << mask;
      }
    }
  }
}

// A group with every bit set (one not in use) contains the kinds and is
// left out: with kinds alone one need remains, the station's kinds.
TEST(StationNeeds, GroupsNotInUseLeaveTheKindsAlone)
{
  withgroups run({kindbits, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  uint32_t needs[4];
  ASSERT_EQ(stationneeds(0x5Du, needs), 1u);
  EXPECT_EQ(needs[0], 0x5Du & kindbits);
}

} // namespace

// The zoning test the search reads against the zoning entries it comes from.
#include "engine/layers/multiproduct/mplbtables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The rule of an entry, read from the bytes themselves.
bool byentry(const std::vector<uint8_t>& zone, uint32_t station)
{
  return zone.empty() || (station < zone.size() && zone[station] != 0);
}

TEST(MplbZoning, TheBitsAllowWhatTheEntriesAllow)
{
  // No entry, a short one, one of every station of a full line with gaps
  // at the word edges, one that closes everything.
  std::vector<uint8_t> full(MAXNBWS, 1);
  for (uint32_t s : {0u, 63u, 64u, 127u, 200u, 255u})
    full[s] = 0;
  const std::vector<std::vector<uint8_t>> zones = {{}, {1, 0, 1}, full, std::vector<uint8_t>(5, 0)};
  for (size_t o = 0; o < zones.size(); ++o)
    zonewsok4op[o] = zones[o];
  refreshzoning();
  for (size_t o = 0; o < zones.size(); ++o)
    for (uint32_t station : {0u, 1u, 2u, 3u, 4u, 63u, 64u, 65u, 127u, 128u, 200u, 255u, 256u, 0xFFFFu}) {
      SCOPED_TRACE(testing::Message() << "operation " << o << ", station " << station);
      EXPECT_EQ(zoningallows(static_cast<uint16_t>(o), station), byentry(zones[o], station));
    }
  // Freed entries allow every station again.
  freezoning();
  for (size_t o = 0; o < zones.size(); ++o)
    for (uint32_t station : {0u, 2u, 255u, 256u})
      EXPECT_TRUE(zoningallows(static_cast<uint16_t>(o), station)) << o << " " << station;
}

} // namespace

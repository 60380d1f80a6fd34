// Drift groups of operations, found by their names.
#include "engine/linefile/driftgroups.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/api/channels.h"
#include "engine/linefile/orgfile.h"

namespace {

constexpr std::string_view driftmark = "_DRIFT#";

// Reads the decimal digits at `from`; false when none stand there or the
// number does not fit 32 bits.
bool digitsat(std::string_view text, size_t& from, uint32_t& value)
{
  const size_t start = from;
  uint64_t number = 0;
  while (from < text.size() && text[from] >= '0' && text[from] <= '9') {
    number = number * 10 + static_cast<uint64_t>(text[from] - '0');
    // Checking after each digit stops the number long before 64 bits could overflow. `value` is
    // then left as the caller set it.
    if (number > UINT32_MAX)
      return false;
    ++from;
  }
  value = static_cast<uint32_t>(number);
  return from > start;
}

std::string membername(const std::string& base, uint32_t i, uint32_t n)
{
  // The numbers are written without leading zeros, so a neighbour spelled "_DRIFT#01of3" is not
  // found by this name.
  return base + "_DRIFT#" + std::to_string(i) + "of" + std::to_string(n);
}

} // namespace

uint32_t driftgroups(orgfileclass& record)
{
  // The keys are views into the operations' names, so neither the names nor the operations may
  // change while the map is in use.
  std::unordered_map<std::string_view, uint16_t> byname;
  // Going from the last row to the first lets a lower row overwrite a higher one, so of two equal
  // names the first row stays.
  for (int32_t k = record.nops - 1; k >= 0; --k)
    byname[record.ops[static_cast<size_t>(k)].name] = static_cast<uint16_t>(k);
  const auto find = [&byname](const std::string& name) {
    const auto found = byname.find(name);
    return found == byname.end() ? nodrift : found->second;
  };

  uint32_t groups = 0;
  for (orgoptype& op : record.ops) {
    const std::string_view name = op.name;
    const size_t mark = name.find(driftmark);
    if (mark == std::string_view::npos)
      continue;
    size_t at = mark + driftmark.size();
    uint32_t i = 0;
    if (!digitsat(name, at, i) || i == 0)
      continue;
    const size_t of = name.find("of", at);
    if (of == std::string_view::npos)
      continue;
    at = of + 2;
    uint32_t n = 0;
    // When no usable number follows "of", n stays 0 and the member gets no next link.
    digitsat(name, at, n);
    const std::string base(name.substr(0, mark));
    // For "WELD_DRIFT#2of3" the previous member is "WELD_DRIFT#1of3" and the next is
    // "WELD_DRIFT#3of3". A neighbour that is absent gives `nodrift`.
    if (i < 2)
      ++groups;
    else
      op.driftprevious = find(membername(base, i - 1, n));
    if (i < n)
      op.driftnext = find(membername(base, i + 1, n));
  }

  if (groups == 0)
    return 0;
  txtwrite(0x17F007F, "%u drifting operations:\n", groups);
  for (int32_t k = 0; k < record.nops; ++k) {
    const orgoptype& head = record.ops[static_cast<size_t>(k)];
    // A chain is logged from a member with a next but no previous. If member 3 of 5 is absent, 4
    // and 5 are logged as a chain of their own, though only members with i = 1 are counted as
    // groups.
    if (head.driftprevious != nodrift || head.driftnext == nodrift)
      continue;
    txtwrite(0x7F007F, "'%s'(%u)", head.name.c_str(), static_cast<unsigned>(k));
    // Names can be contrived so that a chain runs into a loop: the walk
    // takes at most one step per operation.
    uint16_t member = head.driftnext;
    for (int32_t steps = 0; member != nodrift && steps < record.nops; ++steps) {
      txtwrite(0x7F007F, " -> '%s'(%u)", record.ops[member].name.c_str(), static_cast<unsigned>(member));
      member = record.ops[member].driftnext;
    }
    txtwrite(0, "\n");
  }
  return groups;
}

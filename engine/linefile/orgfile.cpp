// The parsed line file.
#include "engine/linefile/orgfile.h"

#include <cstring>
#include <new>

#include "engine/api/channels.h"

// Holds the parsed line and the helpers that fill and query it: variant membership, kind codes,
// and the link table. Membership is a bit set per operation row, which `allocvariants` must size
// before `setvariant` may write to it. Kind codes translate from words and to and from bit masks
// through tables indexed by the code.
orgfileclass* orgfile = nullptr;

// The count must not be negative, as the cast would make it a huge size. Variant sets start empty,
// so no row belongs to a variant yet.
orgfileclass::orgfileclass(int32_t n)
    : nops(n), ops(static_cast<size_t>(n)), oppreds(static_cast<size_t>(n)), opsuccs(static_cast<size_t>(n))
{
}

// Variant 10 is bit 2 of byte 1. A variant past the end of the set answers false, but the row is
// not checked.
bool orgfileclass::invariant(int32_t row, int32_t v) const
{
  const std::vector<uint8_t>& set = ops[static_cast<size_t>(row)].variantset;
  const size_t byte = static_cast<size_t>(v) / 8;
  return byte < set.size() && (set[byte] & (1u << (v % 8))) != 0;
}

void orgfileclass::setvariant(int32_t row, int32_t v)
{
  ops[static_cast<size_t>(row)].variantset[static_cast<size_t>(v) / 8] |= static_cast<uint8_t>(1u << (v % 8));
}

// The match is exact and case-sensitive, and the order of the words must follow `workkind`: "MA"
// gives 4, "AM" gives -1.
int8_t typecode(const char* text)
{
  static const char* const words[] = {"M", "R", "A", "MR", "MA", "RA", "MRA"};
  for (int8_t code = 0; code < 7; ++code)
    if (std::strcmp(text, words[code]) == 0)
      return code;
  return -1;
}

namespace {

// The bits of kind codes 0 to 6.
constexpr uint32_t kindcodebits[7] = {1, 2, 4, 3, 5, 6, 7};

} // namespace

uint32_t workkindbits(int8_t kind) { return kind >= 0 && kind < 7 ? kindcodebits[kind] : 0; }

// Reverses `workkindbits`: 5 (manual and automated) gives 4, while 0 gives -1.
int8_t workkindof(uint32_t bits)
{
  for (int8_t code = 0; code < 7; ++code)
    if (kindcodebits[code] == bits)
      return code;
  return -1;
}

bool allocvariants(orgfileclass& record, int32_t n)
{
  if (n < 0)
    return false;
  try {
    record.varpercents.assign(static_cast<size_t>(n), 0.0f);
    record.varnames.assign(static_cast<size_t>(n), std::string());
    record.varcolors.assign(static_cast<size_t>(n), 0);
    // Assigning also wipes earlier membership. Eight variants take two bytes, and even a count of
    // 0 leaves one.
    for (orgoptype& op : record.ops)
      op.variantset.assign(static_cast<size_t>(n) / 8 + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  record.nvariants = n;
  return true;
}

bool makeuniquemodel(orgfileclass& record)
{
  if (!allocvariants(record, 1))
    return false;
  record.varnames[0] = "UniqueModel";
  record.varpercents[0] = 100.0f;
  record.varcolors[0] = 0xFFFFFF;
  for (int32_t k = 0; k < record.nops; ++k)
    record.setvariant(k, 0);
  return true;
}

bool addlink(LinkProperties& table, const char* name, int32_t red, int32_t green, int32_t blue, char fixedletter,
             char typeletter, const char* text)
{
  if (table.count >= MAXNBLINKS) {
    txtwrite(styleboldred, "Could not add link.\n");
    return false;
  }
  const size_t link = static_cast<size_t>(table.count);
  table.names[link] = name;
  table.positiontexts[link] = text;
  // Red 255, green 128 and blue 0 give 255 + 32768 = 33023; the masks keep an oversized component
  // out of its neighbour's byte.
  table.colors[link] = (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
  // Only a lower-case 's' fixes the link, whereas the type letter below counts in either case.
  table.fixed[link] = fixedletter == 's' ? 1 : 0;
  table.kinds[link] = typeletter == 'A' || typeletter == 'a' ? 2 : typeletter == 'R' || typeletter == 'r' ? 1 : 0;
  table.linktimes[link] = 0.0f;
  table.variantlinktimes[link].clear();
  ++table.count;
  return true;
}

const char* linktypename(const LinkProperties& table, int32_t link)
{
  // Tested before the arrays are indexed, so the -1 of an operation without a link reads as manual
  // work.
  if (link < 0 || link >= table.count)
    return "Manual";
  switch (table.kinds[static_cast<size_t>(link)]) {
  case 1:
    return "Robotized";
  case 2:
    return "Automated";
  default:
    return "Manual";
  }
}

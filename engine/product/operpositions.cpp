// Operator position names, workstation and operation position lists.
#include "engine/product/operpositions.h"

#include <algorithm>
#include <cstdio>

namespace {

// The entries of the position list of a text, in order; false when the
// text has no '!' (no list at all).
bool positionentries(std::string_view text, std::vector<std::string_view>& entries)
{
  entries.clear();
  size_t bang = text.find('!');
  if (bang == std::string_view::npos)
    return false;
  // The search for ';' starts after the '!', so a ';' earlier in the text does not end the list.
  // Without one, find gives npos and substr keeps the rest.
  std::string_view list = text.substr(bang + 1);
  list = list.substr(0, list.find(';'));
  for (;;) {
    size_t plus = list.find('+');
    // The entry is stored before the test for a further '+', so a list has at least one entry:
    // "x!A+B;C" gives "A" and "B", while "x!" gives one empty entry, which callers treat as a
    // name.
    entries.push_back(list.substr(0, plus));
    if (plus == std::string_view::npos)
      return true;
    list.remove_prefix(plus + 1);
  }
}

bool isany(std::string_view entry) { return !entry.empty() && entry.front() == '*'; }

} // namespace

bool namesoperatorpositions(std::string_view text)
{
  std::vector<std::string_view> entries;
  positionentries(text, entries);
  return std::any_of(entries.begin(), entries.end(), [](std::string_view e) { return !e.empty() && !isany(e); });
}

uint32_t positiontable::bitof(std::string_view name) const
{
  auto found = std::find(names_.begin(), names_.end(), name);
  return found == names_.end() ? 0 : 1u << (found - names_.begin());
}

uint32_t positiontable::add(std::string_view name)
{
  // The cap keeps the shift in range and leaves 0 free to mean failure. Duplicates are not checked
  // here: callers ask bitof first, otherwise one name would own two bits.
  if (names_.size() >= MAXOPERPOSITIONS)
    return 0;
  names_.emplace_back(name);
  return 1u << (names_.size() - 1);
}

int32_t collectpositions(std::string_view text, positiontable& table, pertsink* sink)
{
  std::vector<std::string_view> entries;
  positionentries(text, entries);
  int32_t added = 0;
  for (std::string_view entry : entries) {
    // The table grows during the loop, so a name repeated within the text is added and counted
    // once.
    if (isany(entry) || table.bitof(entry) != 0)
      continue;
    if (table.add(entry) == 0) {
      pertlog(sink, 255, "Too many different operator positions. Maximum is %u.\n", MAXOPERPOSITIONS);
      return -1;
    }
    ++added;
  }
  return added;
}

int32_t wspositions(std::string_view text, uint32_t ws, uint32_t n, positiontable& table, uint32_t& mask,
                    std::span<uint32_t> bits, pertsink* sink)
{
  std::vector<std::string_view> entries;
  positionentries(text, entries);
  // Results are gathered in locals and written out only after the loop, so a full table leaves
  // `mask` and `bits` untouched, though names added before the failure stay in the table.
  std::vector<uint32_t> placed(std::min<size_t>(n, entries.size()), anyposition);
  uint32_t all = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i == n) {
      pertlog(sink, 255, "Too many operator positions for ws %u. Excess above %u ignored.\n", ws, n);
      break;
    }
    std::string_view entry = entries[i];
    if (isany(entry)) {
      // Later names or'ed into all ones change nothing, but the loop goes on because they still
      // place their own operators.
      all = anyposition;
      continue;
    }
    uint32_t bit = table.bitof(entry);
    if (bit == 0 && (bit = table.add(entry)) == 0)
      return -1;
    all |= bit;
    placed[i] = bit;
  }
  mask = all;
  size_t stored = std::min<size_t>(bits.size(), n);
  // With n = 3 and "!A+*", A owning bit 1, `bits` becomes {1, anyposition, anyposition} and the
  // result is 2. Operators without an entry do not widen `mask`: "!A" alone leaves it at 1.
  std::fill_n(bits.begin(), stored, anyposition);
  std::copy_n(placed.begin(), std::min(stored, placed.size()), bits.begin());
  return static_cast<int32_t>(placed.size());
}

int32_t oppositions(std::string_view text, oppositionrecord& record, uint32_t op, const positiontable& table,
                    uint32_t* opmask, pertsink* sink)
{
  record = {};
  std::vector<std::string_view> entries;
  if (!positionentries(text, entries)) {
    record.masks[0] = anyposition;
    return 0;
  }
  uint32_t mask = 0;
  for (std::string_view entry : entries) {
    // A '*' adds no bit and lifts no restriction: "!A+*" still asks for A, while "!*" leaves mask
    // 0.
    if (isany(entry))
      continue;
    uint32_t bit = table.bitof(entry);
    if (bit == 0) {
      std::string name(entry);
      pertshow(sink, "Unknown operator position '%s' for op %u.", name.c_str(), op);
      return -2;
    }
    mask |= bit;
  }
  record.masks[0] = mask;
  if (opmask != nullptr)
    *opmask |= mask;
  return 0;
}

// The store of failing tails of station masks.
#include "engine/product/badattribtailstore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/linefile/linelimits.h"

namespace {

// Shorter tails first, tails of one length by their bytes.
int comparetails(std::span<const uint32_t> a, std::span<const uint32_t> b)
{
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  // Bytes, not numbers, decide: on a little-endian machine mask 256 sorts before mask 1. The
  // binary search needs only one consistent order.
  return a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size_bytes());
}

} // namespace

bool badattribtailstore::reset(uint16_t stations)
{
  std::lock_guard<std::mutex> guard(lock_);
  // With no stations, `store` refuses every tail, so a reset that fails below leaves a store that
  // stays empty.
  stations_ = 0;
  entries_.clear();
  free_.clear();
  largest_ = 0;
  if (stations > MAXNBWS)
    return false;
  try {
    masks_.assign(static_cast<size_t>(capacity) * stations, 0);
    // Neither list outgrows the capacity, so later insertions and pushes find their room here.
    entries_.reserve(capacity);
    free_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    masks_.clear();
    return false;
  }
  // Pushed from the last slot down, so offset 0 is handed out first; with 10 stations the list
  // runs from 5110 to 0.
  for (uint32_t slot = capacity; slot > 0; --slot)
    free_.push_back((slot - 1) * stations);
  stations_ = stations;
  return true;
}

std::span<const uint32_t> badattribtailstore::tailof(const entry& e) const
{
  return {masks_.data() + e.offset, e.length};
}

size_t badattribtailstore::lowerbound(std::span<const uint32_t> tail) const
{
  auto found = std::lower_bound(entries_.begin(), entries_.end(), tail, [this](const entry& e, std::span<const uint32_t> t) {
    return comparetails(tailof(e), t) < 0;
  });
  return static_cast<size_t>(found - entries_.begin());
}

// Scans all entries, since the next largest value is not known once the largest one leaves.
void badattribtailstore::recomputelargest()
{
  largest_ = 0;
  for (const entry& e : entries_)
    largest_ = std::max(largest_, e.value);
}

bool badattribtailstore::contains(std::span<const uint32_t> tail) const
{
  std::lock_guard<std::mutex> guard(lock_);
  size_t at = lowerbound(tail);
  return at < entries_.size() && comparetails(tailof(entries_[at]), tail) == 0;
}

void badattribtailstore::store(std::span<const uint32_t> tail, uint32_t value)
{
  std::lock_guard<std::mutex> guard(lock_);
  if (tail.empty() || tail.size() > stations_)
    return;
  if (entries_.size() >= capacity) {
    // Full: a largest entry gives way, and only to a smaller value.
    if (value >= largest_)
      return;
    // Such an entry exists, because `largest_` is recomputed after every change to the entries.
    // Its slot is the one taken below, as a full store has no other free.
    auto victim = std::find_if(entries_.begin(), entries_.end(), [this](const entry& e) { return e.value == largest_; });
    free_.push_back(victim->offset);
    entries_.erase(victim);
  }
  entry made{free_.back(), static_cast<uint16_t>(tail.size()), value};
  free_.pop_back();
  std::copy(tail.begin(), tail.end(), masks_.begin() + made.offset);
  // Equal tails are not looked for: a second one goes in before the first, with a slot of its own,
  // until `collapse` merges them.
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(lowerbound(tail)), made);
  recomputelargest();
}

void badattribtailstore::collapse(std::span<const uint32_t> tail, uint32_t value)
{
  std::lock_guard<std::mutex> guard(lock_);
  size_t first = lowerbound(tail);
  size_t last = first;
  while (last < entries_.size() && comparetails(tailof(entries_[last]), tail) == 0)
    ++last;
  if (last == first)
    return;
  // The value plays no part in the sort order, so it can change in place. The duplicates' offsets
  // must be read before the erase.
  entries_[first].value = value;
  for (size_t i = first + 1; i < last; ++i)
    free_.push_back(entries_[i].offset);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(first + 1),
                 entries_.begin() + static_cast<std::ptrdiff_t>(last));
  recomputelargest();
}

uint32_t badattribtailstore::size() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<uint32_t>(entries_.size());
}

uint32_t badattribtailstore::largest() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return largest_;
}

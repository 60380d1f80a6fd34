// Line-file and solver operations, reachability and station distances.
#include "engine/product/oplists.h"

#include <algorithm>

#include "engine/linefile/mplbdata.h"
#include "engine/product/tavutables.h"

// Answers 0 as soon as a row has no operation, even though earlier entries of `output` are already
// written; an empty `rows` gives 0 too.
uint32_t resolveoplist(std::span<uint16_t> output, std::span<const uint16_t> rows)
{
  if (output.size() < rows.size())
    return 0;
  uint32_t count = 0;
  for (uint16_t row : rows) {
    auto found = std::find_if(mplbdata.operations.begin(), mplbdata.operations.end(),
                              [row](const operation& op) { return op.row == row; });
    if (found == mplbdata.operations.end())
      return 0;
    output[count++] = found->index;
  }
  return count;
}

// Replaces each operation by the rows of its link, or by its own row when it has none. Repeats are
// kept: two operations of one link write that link's rows twice.
uint32_t expandops(std::span<uint16_t> output, std::span<const uint16_t> ops)
{
  uint32_t count = 0;
  for (uint16_t o : ops) {
    if (o >= mplbdata.operations.size())
      return 0;
    const operation& op = mplbdata.operations[o];
    const uint16_t own[1] = {static_cast<uint16_t>(op.row)};
    std::span<const uint16_t> rows = own;
    if (op.link < MAXNBLINKS && !linkrows[op.link].empty())
      rows = linkrows[op.link];
    // `count` never exceeds the output size, so this unsigned difference cannot wrap.
    if (output.size() - count < rows.size())
      return 0;
    std::copy(rows.begin(), rows.end(), output.begin() + count);
    count += static_cast<uint32_t>(rows.size());
  }
  return count;
}

// Breadth-first walk along the lists. With 0 leading to 1 and 2, and both leading to 3, the output
// for 0 is 1, 2, 3. `op` itself is not marked at the start, so it appears only when a cycle leads
// back to it.
uint32_t reachclosure(std::span<const precedence> lists, uint32_t n, uint16_t op, std::span<uint16_t> output,
                      std::vector<uint8_t>& marks)
{
  n = std::min<uint32_t>(n, static_cast<uint32_t>(lists.size()));
  if (op >= n || output.size() < n)
    return 0;
  marks.assign(n, 0);
  uint32_t count = 0;
  // The output is its own queue: every operation found is walked in turn.
  const auto walk = [&](uint16_t from) {
    const precedence& list = lists[from];
    for (uint16_t e = 0; e < list.count; ++e) {
      uint16_t a = list.numbers[e];
      if (a < n && marks[a] == 0) {
        // Marking on entry to the queue, not when walked, keeps an operation from being queued
        // twice, so n places suffice.
        marks[a] = 1;
        output[count++] = a;
      }
    }
  };
  walk(op);
  for (uint32_t next = 0; next < count; ++next)
    walk(output[next]);
  return count;
}

stationdistance::stationdistance(std::span<const precedence> lists, const uint16_t* neighbours, uint32_t n)
    : lists_(lists.first(std::min<size_t>(n, lists.size()))), neighbours_(neighbours)
{
  const uint32_t m = static_cast<uint32_t>(lists_.size());
  std::vector<uint32_t> indegree(m, 0);
  // A number listed twice counts twice here and is taken off twice below, so the two loops must
  // skip the same entries.
  for (const precedence& list : lists_)
    for (uint16_t e = 0; e < list.count; ++e)
      if (list.numbers[e] < m)
        ++indegree[list.numbers[e]];
  for (uint32_t v = 0; v < m; ++v)
    if (indegree[v] == 0)
      order_.push_back(static_cast<uint16_t>(v));
  // Indexed because push_back may reallocate `order_` while it is being walked.
  for (size_t i = 0; i < order_.size(); ++i) {
    const precedence& list = lists_[order_[i]];
    for (uint16_t e = 0; e < list.count; ++e)
      if (list.numbers[e] < m && --indegree[list.numbers[e]] == 0)
        order_.push_back(list.numbers[e]);
  }
  // Operations on or behind a cycle never reach indegree 0, which leaves the order short.
  ordered_ = order_.size() == m;
  position_.assign(m, 0);
  for (uint32_t i = 0; i < order_.size(); ++i)
    position_[order_[i]] = i;
  depth_.assign(m, 0);
}

// Finds the longest path from `op`, starting at depth 1 and adding 1 per step that cannot stay on
// one station: steps of 0, 1 and 1 give depths 1, 2 and 3. Results are merged into `row` by
// maximum, so earlier larger values survive. `depth_` is shared between calls, so one object must
// not run two at once.
void stationdistance::operator()(uint16_t op, uint8_t* row)
{
  const uint32_t m = static_cast<uint32_t>(lists_.size());
  if (!ordered_ || op >= m)
    return;
  depth_[op] = 1;
  // Every operation the walk reaches lies after `op` in the order, and its
  // depth is final once the walk gets to it.
  for (uint32_t i = position_[op]; i < m; ++i) {
    const uint16_t v = order_[i];
    if (depth_[v] == 0)
      continue;
    const precedence& list = lists_[v];
    for (uint16_t e = 0; e < list.count; ++e) {
      const uint16_t a = list.numbers[e];
      if (a >= m)
        continue;
      const bool together = attributesmeet(opattribmask[v] & opattribmask[a]) && a != neighbours_[v];
      // Capped because a wrap to 0 would read as not reached.
      const uint8_t reached = static_cast<uint8_t>(std::min(255, depth_[v] + (together ? 0 : 1)));
      depth_[a] = std::max(depth_[a], reached);
    }
    if (v != op)
      row[v] = std::max(row[v], depth_[v]);
    // Leaves `depth_` all zero for the next call.
    depth_[v] = 0;
  }
}

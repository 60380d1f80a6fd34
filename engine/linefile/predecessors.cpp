// Predecessor lists of the operations of a line file.
#include "engine/linefile/predecessors.h"

#include <algorithm>
#include <utility>

#include "engine/text/numbertext.h"
#include "engine/linefile/orgfile.h"

bool readprecedencetext(std::string_view text, int32_t nops, std::vector<uint16_t>& list)
{
  list.clear();
  bool valid = true;
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    std::string_view piece = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    while (!piece.empty() && piece.front() == ' ')
      piece.remove_prefix(1);
    if (piece.empty())
      continue;
    int32_t number = 0;
    if (!readwholenumber(piece, number) || number < 0 || number >= nops) {
      valid = false;
      break;
    }
    list.push_back(static_cast<uint16_t>(number));
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return valid;
}

bool buildpredlist(orgfileclass& record, int32_t n)
{
  int32_t direct = 0;
  const bool valid = predecessorsof(record, n, record.predbuffer, direct);
  record.predcount = static_cast<int32_t>(record.predbuffer.size());
  record.preddirect = direct;
  return valid;
}

bool predecessorsof(const orgfileclass& record, int32_t n, std::vector<uint16_t>& list, int32_t& direct)
{
  const bool valid = readprecedencetext(record.ops[static_cast<size_t>(n)].precedences, record.nops, list);
  direct = static_cast<int32_t>(list.size());
  if (!valid)
    return false;

  const orgoptype& op = record.ops[static_cast<size_t>(n)];
  if (op.station == -1 || op.movable != 0)
    return true;
  for (uint16_t p : list)
    if (p != n && record.ops[p].station == op.station)
      return true;

  int32_t below = -1;
  for (const orgoptype& other : record.ops)
    if (other.station < op.station && other.station > below)
      below = other.station;
  if (below == -1)
    return true;

  std::vector<uint8_t> listed(static_cast<size_t>(record.nops), 0);
  for (uint16_t p : list)
    listed[p] = 1;
  for (int32_t i = 0; i < record.nops; ++i) {
    const orgoptype& other = record.ops[static_cast<size_t>(i)];
    if (other.station == below && other.movable == 0 && listed[static_cast<size_t>(i)] == 0) {
      list.push_back(static_cast<uint16_t>(i));
      listed[static_cast<size_t>(i)] = 1;
    }
  }
  return true;
}

namespace {

// One successor of an operation in the precedence lists.
struct successor {
  uint16_t op;
  bool bystation; ///< added for a fixed station, not read from the precedence text
};

// Whether the edges of `graph` that `keep` accepts hold no cycle.
template <typename Keep>
bool acyclic(const std::vector<std::vector<successor>>& graph, Keep keep)
{
  std::vector<uint32_t> entering(graph.size(), 0);
  for (const auto& edges : graph)
    for (const successor& s : edges)
      if (keep(s))
        ++entering[s.op];
  std::vector<size_t> ready;
  for (size_t i = 0; i < graph.size(); ++i)
    if (entering[i] == 0)
      ready.push_back(i);
  size_t ordered = 0;
  while (!ready.empty()) {
    const size_t i = ready.back();
    ready.pop_back();
    ++ordered;
    for (const successor& s : graph[i])
      if (keep(s) && --entering[s.op] == 0)
        ready.push_back(s.op);
  }
  return ordered == graph.size();
}

} // namespace

bool fixedstationconflict(const orgfileclass& record, int32_t& earlier, int32_t& later)
{
  const size_t n = static_cast<size_t>(record.nops);
  std::vector<std::vector<successor>> graph(n);
  std::vector<uint16_t> list;
  for (size_t k = 0; k < n; ++k) {
    int32_t direct = 0;
    if (!predecessorsof(record, static_cast<int32_t>(k), list, direct))
      return false;
    for (size_t i = 0; i < list.size(); ++i)
      graph[list[i]].push_back({static_cast<uint16_t>(k), i >= static_cast<size_t>(direct)});
  }
  if (!acyclic(graph, [](const successor& s) { return !s.bystation; }))
    return false;

  // Depth first along the successors; an edge back to an operation on the
  // path closes a cycle, which holds an entry added for a station since the
  // precedence texts alone hold none.
  std::vector<uint8_t> state(n, 0); // 0 not seen, 1 on the path, 2 done
  std::vector<std::pair<size_t, size_t>> path; // operation, next successor to follow
  for (size_t root = 0; root < n; ++root) {
    if (state[root] != 0)
      continue;
    path.push_back({root, 0});
    state[root] = 1;
    while (!path.empty()) {
      auto& [op, next] = path.back();
      if (next == graph[op].size()) {
        state[op] = 2;
        path.pop_back();
        continue;
      }
      const successor edge = graph[op][next++];
      if (state[edge.op] == 0) {
        state[edge.op] = 1;
        path.push_back({edge.op, 0});
        continue;
      }
      if (state[edge.op] != 1)
        continue;
      // The cycle: the path from edge.op to op, then the edge back.
      size_t at = path.size() - 1;
      while (path[at].first != edge.op)
        --at;
      for (; at < path.size(); ++at) {
        const size_t from = path[at].first;
        const successor& step = at + 1 < path.size() ? graph[from][path[at].second - 1] : edge;
        if (step.bystation) {
          earlier = static_cast<int32_t>(from);
          later = step.op;
          return true;
        }
      }
      return false;
    }
  }
  return false;
}

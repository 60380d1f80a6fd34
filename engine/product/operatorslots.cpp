// Booking of one operation on the timelines of a workstation's operators.
#include "engine/product/operatorslots.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engine/product/operpositions.h"

namespace {

constexpr double slotslack = 0.001;     // times this close count as equal
constexpr double slotfarstart = 1e29;   // a start beyond it never comes
constexpr uint32_t nointerval = 0xFFFFFFFFu;

// The operator's first free interval that ends at or after `end` (less
// the slack); it is free for [t, end) when it starts at or before t.
uint32_t firstfree(const std::vector<pertinterval>& line, double end)
{
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i].op == pertidle && line[i].end >= end - slotslack)
      return static_cast<uint32_t>(i);
  return nointerval;
}

// The operator order: operators at one of the operation's positions first,
// then the least idle, then the lower number. Idle times within the slack
// tie, which is no strict ordering, hence the insertion sort.
bool takenbefore(const operatorcandidate& a, const operatorcandidate& b, double t)
{
  if (a.own != b.own)
    return a.own;
  double idlea = t - a.start;
  double idleb = t - b.start;
  if (std::fabs(idlea - idleb) > slotslack)
    return idlea < idleb;
  return a.oper < b.oper;
}

void orderoperators(std::vector<operatorcandidate>& candidates, double t)
{
  for (size_t i = 1; i < candidates.size(); ++i) {
    operatorcandidate moving = candidates[i];
    size_t j = i;
    for (; j > 0 && takenbefore(moving, candidates[j - 1], t); --j)
      candidates[j] = candidates[j - 1];
    candidates[j] = moving;
  }
}

// What one mask of an operation asks of the operators.
struct slotrule {
  bool positioned;     // positions decide who may work
  uint32_t mask;       // the operation's mask (positioned only)
  uint32_t others;     // operators not at a position of the mask that may join
  std::span<const uint32_t> positions;

  uint32_t positionof(uint32_t oper) const { return oper < positions.size() ? positions[oper] : anyposition; }
  bool shares(uint32_t oper) const { return !positioned || (positionof(oper) & mask) != 0; }
  bool eligible(uint32_t oper) const { return shares(oper) || others > 0; }
  // At a position of its own: a named one that the mask asks for.
  bool own(uint32_t oper) const
  {
    return positioned && mask != anyposition && positionof(oper) != anyposition && shares(oper);
  }
};

// t moves past every busy interval that works a position of the mask and
// overlaps [t, t + d).
double pastpositionconflicts(const perttimelines& timelines, const slotrule& rule, double t, double d)
{
  if (!rule.positioned || rule.mask == anyposition)
    return t;
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& line : timelines.lines)
      for (const pertinterval& iv : line)
        if (iv.op != pertidle && (iv.mask & rule.mask) != 0 && iv.start < t + d && iv.end > t) {
          t = iv.end;
          moved = true;
        }
  }
  return t;
}

// The earliest start for one rule; `candidates` then holds the k operators
// to take, in the operator order. `pertnever` when there is none.
double earliest(const perttimelines& timelines, uint32_t k, double d, double w, const slotrule& rule,
                std::vector<operatorcandidate>& candidates)
{
  uint32_t operators = static_cast<uint32_t>(timelines.lines.size());
  uint32_t sharing = 0;
  for (uint32_t i = 0; i < operators; ++i)
    sharing += rule.shares(i) ? 1 : 0;
  if (sharing + std::min(operators - sharing, rule.others) < k)
    return pertnever;

  double t = w;
  for (;;) {
    t = pastpositionconflicts(timelines, rule, t, d);
    if (t > slotfarstart)
      return pertnever;
    double end = t + d;
    double next = pertnever;
    uint32_t freesharing = 0;
    uint32_t freeothers = 0;
    candidates.clear();
    for (uint32_t i = 0; i < operators; ++i) {
      if (!rule.eligible(i))
        continue;
      const auto& line = timelines.lines[i];
      uint32_t iv = firstfree(line, end);
      if (iv == nointerval)
        continue;
      double start = line[iv].start;
      if (start > t) {
        next = std::min(next, start);
        continue;
      }
      bool shares = rule.shares(i);
      candidates.push_back({i, iv, start, rule.own(i), shares});
      ++(shares ? freesharing : freeothers);
    }
    if (freesharing + std::min(freeothers, rule.others) >= k) {
      orderoperators(candidates, t);
      uint32_t taken = 0;
      uint32_t othertaken = 0;
      for (const operatorcandidate& c : candidates) {
        if (taken == k)
          break;
        if (!c.shares && othertaken == rule.others)
          continue;
        othertaken += c.shares ? 0 : 1;
        candidates[taken++] = c;
      }
      candidates.resize(taken);
      return t;
    }
    if (next > slotfarstart)
      return pertnever;
    t = next;
  }
}

// Splits each taken operator's free interval around [t, t + d).
void book(perttimelines& timelines, const std::vector<operatorcandidate>& taken, double t, double d, uint16_t op,
          uint32_t mask)
{
  double end = t + d;
  for (const operatorcandidate& c : taken) {
    auto& line = timelines.lines[c.oper];
    pertinterval freed = line[c.interval];
    pertinterval parts[3];
    size_t n = 0;
    if (t - freed.start > slotslack)
      parts[n++] = {freed.start, t, pertidle, 0};
    parts[n++] = {t, end, op, mask};
    if (freed.end - end > slotslack)
      parts[n++] = {end, freed.end, pertidle, 0};
    line[c.interval] = parts[0];
    line.insert(line.begin() + c.interval + 1, parts + 1, parts + n);
  }
}

} // namespace

void perttimelines::reset(uint32_t operators)
{
  lines.resize(operators);
  for (auto& line : lines)
    line.assign(1, {0.0, pertnever, pertidle, 0});
}

double perttimelines::finishingtime(uint32_t i) const
{
  const auto& line = lines[i];
  for (auto iv = line.rbegin(); iv != line.rend(); ++iv)
    if (iv->op != pertidle)
      return iv->end;
  return 0.0;
}

double operatorslots(perttimelines& timelines, uint32_t k, double d, double w, const uint32_t* masks,
                     std::span<const uint32_t> operatorpositions, uint16_t op, slotscratch& scratch)
{
  if (masks == nullptr || masks[0] == 0 || operatorpositions.empty()) {
    slotrule rule{false, 0, k, {}};
    double t = earliest(timelines, k, d, w, rule, scratch.candidates);
    if (t >= pertnever)
      return pertnever;
    book(timelines, scratch.candidates, t, d, op, 0);
    return t - w;
  }
  double best = pertnever;
  uint32_t bestmask = 0;
  for (const uint32_t* mask = masks; *mask != 0; ++mask) {
    uint32_t bits = static_cast<uint32_t>(std::popcount(*mask));
    slotrule rule{true, *mask, k > bits ? k - bits : 0, operatorpositions};
    double t = earliest(timelines, k, d, w, rule, scratch.candidates);
    if (t < best) {
      best = t;
      bestmask = *mask;
      std::swap(scratch.candidates, scratch.chosen);
    }
  }
  if (best >= pertnever)
    return pertnever;
  book(timelines, scratch.chosen, best, d, op, bestmask == anyposition ? 0 : bestmask);
  return best - w;
}

// Critical-path schedule and operator booking of one workstation.
#include "engine/product/pertstationtime.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double slack = 0.001;        // times this close count as equal
constexpr double pushslack = 0.01;     // a successor is pushed only by more than this
constexpr uint32_t none = 0xFFFFFFFFu;

} // namespace

struct pertscratch::workspace {
  // Adjacency lists over the operations of the schedule (local numbers), each
  // list a stretch of one array; `count` may shrink below the stretch.
  struct adjacency {
    std::vector<uint32_t> first;
    std::vector<uint32_t> count;
    std::vector<uint32_t> items;

    std::span<const uint32_t> of(uint32_t v) const { return {items.data() + first[v], count[v]}; }

    // Takes x out of v's list, keeping the order of the rest.
    bool remove(uint32_t v, uint32_t x)
    {
      uint32_t* begin = items.data() + first[v];
      uint32_t* end = begin + count[v];
      uint32_t* found = std::find(begin, end, x);
      if (found == end)
        return false;
      std::copy(found + 1, end, found);
      --count[v];
      return true;
    }
  };

  // The operations of the schedule: a sparse set over the operation numbers.
  std::vector<uint32_t> localof;
  std::vector<uint16_t> opof;
  std::vector<uint8_t> dropped;

  std::vector<double> dur;
  std::vector<double> time;
  std::vector<uint8_t> need;
  std::vector<uint8_t> fixed;
  std::vector<uint8_t> changed;

  adjacency succs;     // every successor in the station
  adjacency worksuccs; // successors whose edge no critical path took yet
  adjacency workpreds;
  std::vector<uint32_t> indegree;
  std::vector<uint32_t> topo;
  std::vector<uint32_t> topopos;

  std::vector<double> tail;     // longest path from an operation on
  std::vector<uint32_t> next;   // its successor on that path
  std::vector<uint32_t> remaining;
  std::vector<uint32_t> cpath;

  std::vector<uint32_t> placed;
  std::vector<uint32_t> unplaced;
  std::vector<double> savedtime;
  std::vector<double> firsttime;
  perttimelines savedlines;
  perttimelines firstlines;
  slotscratch slots;

  bool inset(uint32_t op) const
  {
    uint32_t l = localof[op];
    return l < opof.size() && opof[l] == op;
  }
  uint32_t size() const { return static_cast<uint32_t>(opof.size()); }
};

pertscratch::pertscratch() : work_(std::make_unique<workspace>()) {}

pertscratch::~pertscratch() = default;

namespace {

using workspace = pertscratch::workspace;

size_t tablesize(const pertstation& station)
{
  size_t size = std::min({station.durations.size(), station.needed.size(), station.preds.size(), station.succs.size()});
  if (!station.positions.empty())
    size = std::min(size, station.positions.size());
  return size;
}

// Takes the listed operations (each once) into the set; false after a
// message when one lies outside the tables or has no valid duration.
bool takeoperations(workspace& w, const pertstation& station, size_t size, pertsink* sink)
{
  if (w.localof.size() < size)
    w.localof.resize(size);
  w.opof.clear();
  for (uint16_t op : station.ops) {
    if (op >= size || !std::isfinite(station.durations[op]) || station.durations[op] < 0.0) {
      pertlog(sink, 255, "Can't time op %u: outside the tables or no valid duration.\n", op);
      return false;
    }
    if (!w.inset(op)) {
      w.localof[op] = w.size();
      w.opof.push_back(op);
    }
  }
  return true;
}

// Whether the list names an operation that is still in the schedule.
bool hasneighbour(const workspace& w, const precedence& list)
{
  for (uint16_t i = 0; i < list.count; ++i) {
    uint16_t other = list.numbers[i];
    if (other < w.localof.size() && w.inset(other) && w.dropped[w.localof[other]] == 0)
      return true;
  }
  return false;
}

// Operations of duration 0 at a loose end of the station's graph leave the
// schedule, until none is left; then the set is rebuilt from the rest.
void prune(workspace& w, const pertstation& station)
{
  uint32_t m = w.size();
  w.dropped.assign(m, 0);
  bool removed = true;
  while (removed) {
    removed = false;
    for (const auto* lists : {&station.preds, &station.succs})
      for (uint32_t l = 0; l < m; ++l) {
        uint16_t op = w.opof[l];
        if (w.dropped[l] == 0 && station.durations[op] == 0.0 && !hasneighbour(w, (*lists)[op])) {
          w.dropped[l] = 1;
          removed = true;
        }
      }
  }
  uint32_t kept = 0;
  for (uint32_t l = 0; l < m; ++l)
    if (w.dropped[l] == 0)
      w.opof[kept++] = w.opof[l];
  w.opof.resize(kept);
  for (uint32_t l = 0; l < kept; ++l)
    w.localof[w.opof[l]] = l;
}

// The neighbours of every operation of the schedule, restricted to it.
void restrictlists(const workspace& w, std::span<const precedence> table, workspace::adjacency& lists)
{
  uint32_t m = w.size();
  lists.first.resize(m);
  lists.count.resize(m);
  lists.items.clear();
  for (uint32_t l = 0; l < m; ++l) {
    lists.first[l] = static_cast<uint32_t>(lists.items.size());
    const precedence& list = table[w.opof[l]];
    for (uint16_t i = 0; i < list.count; ++i) {
      uint16_t other = list.numbers[i];
      if (other < w.localof.size() && w.inset(other))
        lists.items.push_back(w.localof[other]);
    }
    lists.count[l] = static_cast<uint32_t>(lists.items.size()) - lists.first[l];
  }
}

// A topological order of the schedule over every successor edge; false
// when the edges form a cycle.
bool ordertopologically(workspace& w)
{
  uint32_t m = w.size();
  w.indegree.assign(m, 0);
  for (uint32_t item : w.succs.items)
    ++w.indegree[item];
  w.topo.clear();
  for (uint32_t l = 0; l < m; ++l)
    if (w.indegree[l] == 0)
      w.topo.push_back(l);
  for (size_t i = 0; i < w.topo.size(); ++i)
    for (uint32_t b : w.succs.of(w.topo[i]))
      if (--w.indegree[b] == 0)
        w.topo.push_back(b);
  if (w.topo.size() != m)
    return false;
  w.topopos.resize(m);
  for (uint32_t i = 0; i < m; ++i)
    w.topopos[w.topo[i]] = i;
  return true;
}

// An operation a critical path may start from: one with working successors
// and no working predecessors, or one already scheduled.
bool isstart(const workspace& w, uint32_t s)
{
  return w.worksuccs.count[s] != 0 && (w.workpreds.count[s] == 0 || w.fixed[s] != 0);
}

double starttime(const workspace& w, uint32_t s) { return w.fixed[s] != 0 ? w.time[s] : 0.0; }

// The longest path over the working successors, as a depth-first walk
// from every start in list order would find it: a path ends at an
// operation without working successors or at a scheduled one (unless that
// is its start), and of paths of equal length the first one walked wins.
// One pass backwards over the topological order gives every operation its
// longest continuation; the path's value is then summed from its start, as
// the walk sums it.
// @return false when no operation starts a path.
bool longestpath(workspace& w)
{
  for (auto v = w.topo.rbegin(); v != w.topo.rend(); ++v) {
    double best = 0.0;
    uint32_t bestnext = none;
    for (uint32_t b : w.worksuccs.of(*v)) {
      double value = w.fixed[b] != 0 ? w.dur[b] : w.tail[b];
      if (bestnext == none || value > best) {
        best = value;
        bestnext = b;
      }
    }
    w.next[*v] = bestnext;
    w.tail[*v] = w.dur[*v] + best;
  }

  uint32_t beststart = none;
  double bestvalue = 0.0;
  for (uint32_t s : w.remaining) {
    if (!isstart(w, s))
      continue;
    double value = starttime(w, s) + w.dur[s];
    for (uint32_t u = w.next[s]; u != none; u = w.fixed[u] != 0 ? none : w.next[u])
      value += w.dur[u];
    if (beststart == none || value > bestvalue) {
      beststart = s;
      bestvalue = value;
    }
  }
  if (beststart == none)
    return false;
  w.cpath.assign(1, beststart);
  for (uint32_t u = w.next[beststart]; u != none; u = w.fixed[u] != 0 ? none : w.next[u])
    w.cpath.push_back(u);
  return true;
}

// Schedules the critical paths one after another; false when stopped.
bool criticalpaths(workspace& w, pertscratch& scratch, const pertcontrol& control)
{
  uint32_t m = w.size();
  w.tail.resize(m);
  w.next.resize(m);
  w.remaining.resize(m);
  for (uint32_t l = 0; l < m; ++l)
    w.remaining[l] = l;
  for (;;) {
    if (control.stopped())
      return false;
    if (!longestpath(w))
      return true;
    if (scratch.path.empty()) {
      for (uint32_t u : w.cpath)
        scratch.path.push_back(w.opof[u]);
      scratch.pathvalue = starttime(w, w.cpath[0]);
      for (uint32_t u : w.cpath)
        scratch.pathvalue += w.dur[u];
    }
    for (size_t i = 0; i + 1 < w.cpath.size(); ++i) {
      uint32_t x = w.cpath[i];
      uint32_t y = w.cpath[i + 1];
      if (!w.worksuccs.remove(x, y))
        pertlog(control.sink, 255, "Can't find %d among successors of %d.\n", w.opof[y], w.opof[x]);
      if (!w.workpreds.remove(y, x))
        pertlog(control.sink, 255, "Can't find %d among predecessors of %d.\n", w.opof[x], w.opof[y]);
    }
    double running = starttime(w, w.cpath[0]);
    for (uint32_t u : w.cpath) {
      if (w.fixed[u] != 0) {
        if (w.time[u] < running)
          pertlog(control.sink, 255, "Time conflict Op %d: %.0f < %.0f.\n", w.opof[u], w.time[u], running);
        running = w.time[u];
      } else {
        w.time[u] = running;
      }
      running += w.dur[u];
      w.fixed[u] = 1;
    }
    std::erase_if(w.remaining, [&](uint32_t u) { return w.fixed[u] != 0 && w.worksuccs.count[u] == 0; });
  }
}

// Operation a starts x later; so do its successors as far as they would
// otherwise start before it ends.
void propagatestart(workspace& w, uint32_t a, double x)
{
  w.time[a] += x;
  w.changed[a] = 1;
  for (uint32_t i = w.topopos[a]; i < w.size(); ++i) {
    uint32_t v = w.topo[i];
    if (w.changed[v] == 0)
      continue;
    w.changed[v] = 0;
    for (uint32_t b : w.succs.of(v)) {
      double late = w.time[v] + w.dur[v] - w.time[b];
      if (late > pushslack) {
        w.time[b] += late;
        w.changed[b] = 1;
      }
    }
  }
}

// Start order: schedule time, then more operators needed, then the lower
// operation number.
bool startsbefore(const workspace& w, uint32_t a, uint32_t b)
{
  if (w.time[a] != w.time[b])
    return w.time[a] < w.time[b];
  if (w.need[a] != w.need[b])
    return w.need[a] > w.need[b];
  return w.opof[a] < w.opof[b];
}

// Size order (operators counted when `byoperators`): more operators
// needed, then the longer duration, then the lower operation number.
void sizeorder(workspace& w, std::vector<uint32_t>& records, bool byoperators)
{
  std::sort(records.begin(), records.end(), [&](uint32_t a, uint32_t b) {
    if (byoperators && w.need[a] != w.need[b])
      return w.need[a] > w.need[b];
    if (w.dur[a] != w.dur[b])
      return w.dur[a] > w.dur[b];
    return w.opof[a] < w.opof[b];
  });
}

const uint32_t* masksof(const pertstation& station, uint16_t op)
{
  return station.positions.empty() ? nullptr : station.positions[op].masks;
}

double makespanof(const workspace& w)
{
  double makespan = 0.0;
  for (uint32_t l = 0; l < w.size(); ++l)
    makespan = std::max(makespan, w.time[l] + w.dur[l]);
  return makespan;
}

double squaredfinish(const perttimelines& timelines)
{
  double sum = 0.0;
  for (uint32_t i = 0; i < timelines.lines.size(); ++i)
    sum += timelines.finishingtime(i) * timelines.finishingtime(i);
  return sum;
}

enum class booking { done, stopped, impossible };

// Books the placed operations in start order; a delay pushes the operation
// and its successors, so the next one is always the first in start order
// of those left, with the times as they are then.
booking bookplaced(workspace& w, const pertstation& station, perttimelines& timelines, const pertcontrol& control)
{
  for (auto u = w.placed.begin(); u != w.placed.end(); ++u) {
    if (control.stopped())
      return booking::stopped;
    std::iter_swap(u, std::min_element(u, w.placed.end(),
                                       [&](uint32_t a, uint32_t b) { return startsbefore(w, a, b); }));
    uint16_t op = w.opof[*u];
    double delay = operatorslots(timelines, w.need[*u], w.dur[*u], w.time[*u], masksof(station, op),
                                 station.operatorpositions, op, w.slots);
    if (delay > pertfarstart)
      return booking::impossible;
    if (delay > slack)
      propagatestart(w, *u, delay);
  }
  return booking::done;
}

// One balancing round over the unplaced operations in their present order.
booking balanceround(workspace& w, const pertstation& station, perttimelines& timelines, const pertcontrol& control)
{
  for (uint32_t u : w.unplaced) {
    if (control.stopped())
      return booking::stopped;
    uint16_t op = w.opof[u];
    double delay = operatorslots(timelines, w.need[u], w.dur[u], w.time[u], masksof(station, op),
                                 station.operatorpositions, op, w.slots);
    if (delay > pertfarstart)
      return booking::impossible;
    w.time[u] += delay;
  }
  return booking::done;
}

// Books the operations that no critical path holds: longest first, and,
// where operations needing several operators make the order matter, also
// by operators needed; the better round is kept.
booking balance(workspace& w, const pertstation& station, perttimelines& timelines, const pertcontrol& control,
                double& makespan)
{
  bool tworounds = station.operators >= 2 &&
                   std::any_of(w.unplaced.begin(), w.unplaced.end(), [&](uint32_t u) { return w.need[u] > 1; });
  if (tworounds) {
    w.savedlines = timelines;
    w.savedtime = w.time;
  }
  sizeorder(w, w.unplaced, false);
  if (booking result = balanceround(w, station, timelines, control); result != booking::done)
    return result;
  makespan = makespanof(w);
  if (!tworounds)
    return booking::done;

  w.firstlines = timelines;
  w.firsttime = w.time;
  timelines = w.savedlines;
  w.time = w.savedtime;
  sizeorder(w, w.unplaced, true);
  if (booking result = balanceround(w, station, timelines, control); result != booking::done)
    return result;
  double second = makespanof(w);
  bool keep = second < makespan - slack ||
              (std::fabs(second - makespan) <= slack && squaredfinish(timelines) <= squaredfinish(w.firstlines) + slack);
  if (keep) {
    makespan = second;
    return booking::done;
  }
  timelines = w.firstlines;
  w.time = w.firsttime;
  return booking::done;
}

} // namespace

double pertstationtime(pertscratch& scratch, const pertstation& station, perttimelines& timelines,
                       const pertcontrol& control)
{
  workspace& w = *scratch.work_;
  scratch.path.clear();
  scratch.pathvalue = 0.0;
  scratch.makespan = 0.0;
  if (control.stopped())
    return 0.0;
  size_t size = tablesize(station);
  if (!takeoperations(w, station, size, control.sink))
    return pertnever;
  if (scratch.starts.size() < size)
    scratch.starts.resize(size);
  if (scratch.times.size() < size)
    scratch.times.resize(size);
  for (uint16_t op : w.opof)
    scratch.starts[op] = scratch.times[op] = 0.0;

  // Pruning, and the working lists of what is left.
  prune(w, station);
  uint32_t m = w.size();
  w.dur.resize(m);
  w.need.resize(m);
  w.time.assign(m, 0.0);
  w.fixed.assign(m, 0);
  w.changed.assign(m, 0);
  for (uint32_t l = 0; l < m; ++l) {
    w.dur[l] = station.durations[w.opof[l]];
    w.need[l] = station.needed[w.opof[l]];
  }
  restrictlists(w, station.succs, w.succs);
  restrictlists(w, station.preds, w.workpreds);
  w.worksuccs = w.succs;
  if (!ordertopologically(w)) {
    pertlog(control.sink, 255, "Precedence cycle among the %u operations of a station.\n", m);
    return pertnever;
  }

  // Critical paths.
  if (!criticalpaths(w, scratch, control))
    return 0.0;
  for (uint32_t l = 0; l < m; ++l)
    scratch.starts[w.opof[l]] = w.time[l];

  // Booking of the operations on a path and of those needing every operator.
  if (control.stopped())
    return 0.0;
  timelines.reset(station.operators);
  w.placed.clear();
  w.unplaced.clear();
  for (uint32_t l = 0; l < m; ++l)
    (w.fixed[l] != 0 || w.need[l] >= station.operators ? w.placed : w.unplaced).push_back(l);
  booking result = bookplaced(w, station, timelines, control);

  // Balancing of the rest.
  double makespan = makespanof(w);
  if (result == booking::done)
    result = balance(w, station, timelines, control, makespan);
  if (result == booking::stopped)
    return 0.0;
  if (result == booking::impossible)
    return pertnever;
  for (uint32_t l = 0; l < m; ++l)
    scratch.times[w.opof[l]] = w.time[l];
  scratch.makespan = makespan;
  return station.operators * makespan;
}

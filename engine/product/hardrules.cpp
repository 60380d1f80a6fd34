// The line's hard rules without its times: the earliest and latest
// stations they leave every operation, the check that names a rule no
// assignment can meet, and a placement that keeps every rule.
#include "engine/product/hardrules.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/tavutables.h"

hardbounds linebounds;
std::string linebreach;

namespace {

constexpr uint32_t unready = std::numeric_limits<uint32_t>::max();

std::string format(const char* text, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* text, ...)
{
  char buffer[1024];
  va_list args;
  va_start(args, text);
  std::vsnprintf(buffer, sizeof buffer, text, args);
  va_end(args);
  return buffer;
}

uint16_t operationcount() { return static_cast<uint16_t>(mplbdata.nops); }

// An operation as the line names it: the number and name of its first row.
std::string opname(uint16_t op)
{
  const uint32_t row = mplbdata.operations[op].row;
  const bool named = orgfile != nullptr && row < orgfile->ops.size();
  return format("%u (%s)", static_cast<unsigned>(row), named ? orgfile->ops[row].name.c_str() : "?");
}

bool operatorsfit(uint16_t op, uint16_t station) { return pertengaged == 0 || wsoperators[station] >= opoperators[op]; }

bool kindmeets(uint16_t op, uint16_t station)
{
  return groupmask[0] == 0 || (wsattribmask[station] & opattribmask[op] & groupmask[0]) != 0;
}

bool valuesmeet(uint16_t op, uint16_t station)
{
  const uint32_t mask = wsattribmask[station] & opattribmask[op];
  for (uint32_t g = 1; g < 4; ++g)
    if (groupmask[g] != 0 && (mask & groupmask[g]) == 0)
      return false;
  return true;
}

// The where-rules without the fixed station.
bool wherefits(uint16_t op, uint16_t station)
{
  return operatorsfit(op, station) && zoningallows(op, station) &&
         attributesmeet(wsattribmask[station] & opattribmask[op]);
}

// The where-rules with the line's fixed stations.
bool fits(uint16_t op, uint16_t station)
{
  return station < nbrws && (opfixedws[op] == tavunone || opfixedws[op] == station) && wherefits(op, station);
}

// The same on the stations the bounds leave open to the operation.
bool allows(const hardbounds& bounds, uint16_t op, uint16_t station)
{
  return fits(op, station) &&
         (bounds.closed.empty() || bounds.closed[static_cast<size_t>(op) * nbrws + station] == 0);
}

// Two operations that can never share a station.
bool apart(uint16_t a, uint16_t b)
{
  return opfixed[a] != 0 || opfixed[b] != 0 || !attributesmeet(opattribmask[a] & opattribmask[b]);
}

uint32_t gap(uint16_t before, uint16_t after) { return apart(before, after) ? 1u : 0u; }

// The members of the drift chain from `head`, in chain order.
std::vector<uint16_t> chainof(uint16_t head)
{
  std::vector<uint16_t> members;
  for (uint16_t m = head; m < operationcount() && members.size() < operationcount(); m = opdriftnext[m])
    members.push_back(m);
  return members;
}

std::string kindname(uint32_t bits)
{
  static const char* const names[3] = {"manual", "robotized", "automated"};
  std::string text;
  for (uint32_t k = 0; k < 3; ++k)
    if ((bits & (1u << k)) != 0)
      text += (text.empty() ? "" : " or ") + std::string(names[k]);
  return text.empty() ? "no kind of" : text;
}

// Why an operation finds no station at all: a rule of its own, its fixed
// station, or the stations other operations must take.
std::string nowhere(uint16_t op)
{
  const uint16_t W = nbrws;
  bool kind = false, values = false, zone = false, operators = false, where = false;
  for (uint16_t s = 0; s < W; ++s) {
    kind = kind || kindmeets(op, s);
    values = values || valuesmeet(op, s);
    zone = zone || zoningallows(op, s);
    operators = operators || operatorsfit(op, s);
    where = where || wherefits(op, s);
  }
  const std::string name = opname(op);
  if (!kind)
    return format("Operation %s is %s work, which no workstation takes.", name.c_str(),
                  kindname(opattribmask[op] & kindbits).c_str());
  if (!values)
    return format("Operation %s names attribute values that no workstation allows.", name.c_str());
  if (!zone)
    return format("The zoning of operation %s allows none of the %u workstations.", name.c_str(), W);
  if (!operators)
    return format("Operation %s needs %u operators; no workstation has that many.", name.c_str(), opoperators[op]);
  if (!where)
    return format("Operation %s finds no workstation that meets its kind of work, attribute values, zoning and "
                  "operators together.",
                  name.c_str());
  const uint16_t f = opfixedws[op];
  if (f != tavunone && !wherefits(op, f)) {
    const char* rule = !kindmeets(op, f)    ? "kind of work"
                       : !valuesmeet(op, f) ? "attribute values"
                       : !zoningallows(op, f) ? "zoning"
                                              : "operator count";
    return format("Operation %s is fixed to workstation %u, which its %s rules out.", name.c_str(), f, rule);
  }
  return format("Operation %s finds no workstation left: those it may take hold operations that have no other and "
                "that it cannot share one with (a Fix operation, or clashing kinds of work or attribute values).",
                name.c_str());
}

// The operations in an order of their precedences; false on a cycle.
bool topological(std::vector<uint16_t>& order)
{
  const uint16_t n = operationcount();
  std::vector<uint16_t> left(n);
  order.clear();
  for (uint16_t o = 0; o < n; ++o) {
    left[o] = predlist[o].count;
    if (left[o] == 0)
      order.push_back(o);
  }
  for (size_t at = 0; at < order.size(); ++at) {
    const precedence& succs = succlist[order[at]];
    for (uint16_t e = 0; e < succs.count; ++e) {
      const uint16_t s = succs.numbers[e];
      if (s < n && left[s] > 0 && --left[s] == 0)
        order.push_back(s);
    }
  }
  return order.size() == n;
}

// The least solution of the rules without sharing: every station raised
// from 0 until each rule holds. False at the first operation left with
// no station, `why` naming the rule.
bool raise(const std::vector<uint16_t>& order, hardbounds& bounds, std::string& why)
{
  const uint16_t n = operationcount();
  const uint32_t W = nbrws;
  std::vector<uint16_t>& early = bounds.earliest;
  early.assign(n, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (uint16_t o : order) {
      uint32_t from = early[o];
      uint16_t blocker = tavunone;
      const precedence& preds = predlist[o];
      for (uint16_t e = 0; e < preds.count; ++e) {
        const uint16_t p = preds.numbers[e];
        if (p < n && early[p] + gap(p, o) > from) {
          from = early[p] + gap(p, o);
          blocker = p;
        }
      }
      uint32_t s = from;
      while (s < W && !allows(bounds, o, static_cast<uint16_t>(s)))
        ++s;
      if (s < W) {
        changed = changed || s != early[o];
        early[o] = static_cast<uint16_t>(s);
        continue;
      }
      bool anywhere = false;
      for (uint16_t t = 0; t < W && !anywhere; ++t)
        anywhere = allows(bounds, o, t);
      if (!anywhere)
        why = nowhere(o);
      else if (blocker != tavunone && opfixedws[o] != tavunone)
        why = format("Operation %s is fixed to workstation %u, yet its predecessor %s cannot come before workstation "
                     "%u.",
                     opname(o).c_str(), opfixedws[o], opname(blocker).c_str(), early[blocker] + gap(blocker, o));
      else if (blocker != tavunone)
        why = format("Operation %s must follow operation %s (on workstation %u at the earliest); no workstation from "
                     "workstation %u on takes it.",
                     opname(o).c_str(), opname(blocker).c_str(), early[blocker], from);
      else
        why = format("Operation %s finds no workstation it may take from workstation %u on.", opname(o).c_str(),
                     from);
      return false;
    }
    for (uint16_t head : driftheads) {
      const std::vector<uint16_t> chain = chainof(head);
      int64_t start = 0;
      for (size_t i = 0; i < chain.size(); ++i)
        start = std::max<int64_t>(start, static_cast<int64_t>(early[chain[i]]) - static_cast<int64_t>(i));
      const int64_t first = start;
      for (;; ++start) {
        if (start + static_cast<int64_t>(chain.size()) > W) {
          why = format("The drift chain of operation %s finds no %u consecutive workstations from workstation %u on.",
                       opname(head).c_str(), static_cast<unsigned>(chain.size()), static_cast<unsigned>(first));
          return false;
        }
        bool fits = true;
        for (size_t i = 0; i < chain.size() && fits; ++i)
          fits = allows(bounds, chain[i], static_cast<uint16_t>(start + static_cast<int64_t>(i)));
        if (fits)
          break;
      }
      for (size_t i = 0; i < chain.size(); ++i) {
        const uint16_t s = static_cast<uint16_t>(start + static_cast<int64_t>(i));
        changed = changed || s != early[chain[i]];
        early[chain[i]] = s;
      }
    }
  }
  return true;
}

// The greatest solution of the same rules: every station lowered from the
// last one until each rule holds. It exists when the least one does.
bool lower(const std::vector<uint16_t>& order, hardbounds& bounds)
{
  const uint16_t n = operationcount();
  const int32_t W = nbrws;
  std::vector<uint16_t>& late = bounds.latest;
  late.assign(n, static_cast<uint16_t>(W - 1));
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t at = order.size(); at-- > 0;) {
      const uint16_t o = order[at];
      int32_t s = late[o];
      const precedence& succs = succlist[o];
      for (uint16_t e = 0; e < succs.count; ++e) {
        const uint16_t x = succs.numbers[e];
        if (x < n)
          s = std::min(s, static_cast<int32_t>(late[x]) - static_cast<int32_t>(gap(o, x)));
      }
      while (s >= 0 && !allows(bounds, o, static_cast<uint16_t>(s)))
        --s;
      if (s < 0)
        return false;
      changed = changed || s != late[o];
      late[o] = static_cast<uint16_t>(s);
    }
    for (uint16_t head : driftheads) {
      const std::vector<uint16_t> chain = chainof(head);
      int32_t start = W;
      for (size_t i = 0; i < chain.size(); ++i)
        start = std::min(start, static_cast<int32_t>(late[chain[i]]) - static_cast<int32_t>(i));
      for (;; --start) {
        if (start < 0)
          return false;
        bool fits = true;
        for (size_t i = 0; i < chain.size() && fits; ++i)
          fits = allows(bounds, chain[i], static_cast<uint16_t>(start + static_cast<int32_t>(i)));
        if (fits)
          break;
      }
      for (size_t i = 0; i < chain.size(); ++i) {
        const uint16_t s = static_cast<uint16_t>(start + static_cast<int32_t>(i));
        changed = changed || s != late[chain[i]];
        late[chain[i]] = s;
      }
    }
  }
  return true;
}

// Operations that all must go on one station: what of them cannot share it.
std::string sharing(uint16_t station, const std::vector<uint16_t>& ops)
{
  uint32_t mask = wsattribmask[station];
  for (size_t i = 0; i < ops.size(); ++i) {
    const uint16_t o = ops[i];
    if (ops.size() > 1 && opfixed[o] != 0)
      return format("Fix operation %s and operation %s can go on workstation %u only, yet a Fix operation stays alone "
                    "on its workstation.",
                    opname(o).c_str(), opname(ops[i == 0 ? 1 : 0]).c_str(), station);
    mask &= opattribmask[o];
    if (attributesmeet(mask))
      continue;
    size_t other = 0;
    while (other < i && !apart(ops[other], o))
      ++other;
    if (other < i)
      return format("Operations %s and %s can go on workstation %u only, and their kinds of work or attribute values "
                    "clash.",
                    opname(ops[other]).c_str(), opname(o).c_str(), station);
    return format("Operation %s and the operations before it can go on workstation %u only, and their kinds of work "
                  "or attribute values clash.",
                  opname(o).c_str(), station);
  }
  return {};
}

} // namespace

std::string checkhardrules()
{
  const uint16_t n = operationcount();
  const uint16_t W = nbrws;
  linebounds = hardbounds();
  if (n == 0 || W == 0)
    return "The line has no operation or no workstation.";
  std::vector<uint16_t> order;
  if (!topological(order))
    return "The precedences of the line form a cycle.";

  // Every Fix operation takes a workstation of its own.
  uint32_t fixops = 0;
  for (uint16_t o = 0; o < n; ++o)
    fixops += opfixed[o] != 0 ? 1 : 0;
  if (fixops > W || (fixops == W && fixops < n))
    return format("The line's %u Fix operations each take a workstation alone; with %u operations in all, its %u "
                  "workstations are too few.",
                  fixops, n, W);

  // The bounds, until the stations that operations must take close no
  // more stations to the others.
  hardbounds bounds;
  bounds.closed.assign(static_cast<size_t>(n) * W, 0);
  std::vector<std::vector<uint16_t>> only(W);
  for (bool closing = true; closing;) {
    std::string why;
    if (!raise(order, bounds, why))
      return why;
    if (!lower(order, bounds))
      return "The precedences, drift chains and fixed stations of the line leave some operation no workstation.";
    for (std::vector<uint16_t>& ops : only)
      ops.clear();
    for (uint16_t o = 0; o < n; ++o)
      if (bounds.earliest[o] == bounds.latest[o])
        only[bounds.earliest[o]].push_back(o);
    closing = false;
    for (uint16_t s = 0; s < W; ++s) {
      if (only[s].empty())
        continue;
      if (std::string clash = sharing(s, only[s]); !clash.empty())
        return clash;
      uint32_t mask = wsattribmask[s];
      bool alone = false;
      for (uint16_t o : only[s]) {
        mask &= opattribmask[o];
        alone = alone || opfixed[o] != 0;
      }
      for (uint16_t x = 0; x < n; ++x) {
        uint8_t& closed = bounds.closed[static_cast<size_t>(x) * W + s];
        if (closed != 0 || bounds.earliest[x] == bounds.latest[x])
          continue;
        if (alone || opfixed[x] != 0 || !attributesmeet(mask & opattribmask[x])) {
          closed = 1;
          closing = true;
        }
      }
    }
  }
  linebounds = std::move(bounds);
  return {};
}

std::string hardruleviolation(std::span<const uint16_t> stations)
{
  const uint16_t n = operationcount();
  const uint16_t W = nbrws;
  if (stations.size() < n)
    return "Not every operation has a workstation.";
  for (uint16_t o = 0; o < n; ++o) {
    const uint16_t s = stations[o];
    if (s >= W)
      return format("Operation %s has no workstation of the line.", opname(o).c_str());
    if (!fits(o, s))
      return format("Operation %s may not go on workstation %u.", opname(o).c_str(), s);
    const precedence& preds = predlist[o];
    for (uint16_t e = 0; e < preds.count; ++e) {
      const uint16_t p = preds.numbers[e];
      if (p < n && stations[p] + gap(p, o) > s)
        return format("Operation %s comes too early for its predecessor %s.", opname(o).c_str(), opname(p).c_str());
    }
    if (opdriftnext[o] < n && stations[opdriftnext[o]] != s + 1)
      return format("The drift chain of operation %s leaves a workstation out.", opname(o).c_str());
  }
  std::vector<std::vector<uint16_t>> on(W);
  for (uint16_t o = 0; o < n; ++o)
    on[stations[o]].push_back(o);
  for (uint16_t s = 0; s < W; ++s)
    if (std::string clash = sharing(s, on[s]); !clash.empty())
      return clash;
  return {};
}

bool hardplacement(std::span<const double> work, std::span<const double> ideal, bool earliest,
                   const std::function<uint32_t(uint32_t)>& below, std::span<uint16_t> stations,
                   std::span<uint16_t> order)
{
  const uint16_t n = operationcount();
  const uint16_t W = nbrws;
  const std::vector<uint16_t>& early = linebounds.earliest;
  const std::vector<uint16_t>& late = linebounds.latest;
  if (early.size() != n || late.size() != n || work.size() < n || ideal.size() < W || stations.size() < n ||
      order.size() < n)
    return false;

  // Every operation unplaced; those without predecessors ready.
  std::fill_n(stations.begin(), n, tavunone);
  std::vector<uint16_t> left(n), ready, sequence(n, 0), candidates, possible;
  std::vector<uint32_t> mask(wsattribmask, wsattribmask + W);
  std::vector<uint16_t> fill(W, 0);
  std::vector<double> load(W, 0.0);
  for (uint16_t o = 0; o < n; ++o) {
    left[o] = predlist[o].count;
    if (left[o] == 0)
      ready.push_back(o);
  }
  uint16_t placed = 0;

  // The station `op` takes at the earliest by its placed predecessors
  // (`planned` gives the stations of operations about to be placed with it).
  auto from = [&](uint16_t op, const auto& planned) {
    uint32_t s = early[op];
    const precedence& preds = predlist[op];
    for (uint16_t e = 0; e < preds.count; ++e) {
      const uint16_t p = preds.numbers[e];
      const uint32_t at = stations[p] != tavunone ? stations[p] : planned(p);
      if (at == unready)
        return unready;
      s = std::max(s, at + gap(p, op));
    }
    return s;
  };
  auto takes = [&](uint16_t op, uint16_t s, const auto& planned) {
    return s < W && s <= late[op] && allows(linebounds, op, s) && attributesmeet(mask[s] & opattribmask[op]) &&
           from(op, planned) <= s;
  };
  std::vector<uint8_t> shut(W, 0); // holds a Fix operation
  auto opens = [&](uint16_t op, uint16_t s) { return shut[s] == 0 && (opfixed[op] == 0 || fill[s] == 0); };
  auto noplan = [](uint16_t) { return unready; };

  // A chain from its head on station s: every member may go on its station.
  auto chainfits = [&](uint16_t head, uint16_t s) {
    const std::vector<uint16_t> chain = chainof(head);
    auto planned = [&](uint16_t p) {
      for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == p)
          return static_cast<uint32_t>(s + i);
      return unready;
    };
    for (size_t i = 0; i < chain.size(); ++i) {
      const uint32_t at = s + static_cast<uint32_t>(i);
      if (at >= W || !opens(chain[i], static_cast<uint16_t>(at)) || !takes(chain[i], static_cast<uint16_t>(at), planned))
        return false;
    }
    return true;
  };
  auto put = [&](uint16_t op, uint16_t s) {
    stations[op] = s;
    mask[s] &= opattribmask[op];
    ++fill[s];
    if (opfixed[op] != 0)
      shut[s] = 1;
    load[s] += work[op];
    sequence[op] = placed++;
    if (auto at = std::find(ready.begin(), ready.end(), op); at != ready.end())
      ready.erase(at);
    const precedence& succs = succlist[op];
    for (uint16_t e = 0; e < succs.count; ++e) {
      const uint16_t x = succs.numbers[e];
      if (x < n && left[x] > 0 && --left[x] == 0) {
        ready.push_back(x);
        possible.push_back(x);
      }
    }
  };
  // A random fraction in [0, 1).
  auto fraction = [&] { return static_cast<double>(below(1u << 20)) / static_cast<double>(1u << 20); };

  double before = 0.0; // work on the stations before this one
  double target = 0.0; // ideal time of the stations up to this one
  for (uint16_t l = 0; l < W; ++l) {
    target += ideal[l];
    // The ready operations station l may still take, in their order: one
    // that it refuses once it refuses for good while it fills (its mask
    // only narrows, it only fills up, a ready operation's predecessors
    // are all placed), except a chain's head, whose members may wait for
    // predecessors placed meanwhile. Those that become ready join behind.
    possible = ready;
    for (;;) {
      // What may go here; one that may go no later goes first, a Fix
      // operation before the others.
      candidates.clear();
      uint16_t forced = tavunone;
      size_t kept = 0;
      for (size_t r = 0; r < possible.size(); ++r) {
        const uint16_t op = possible[r];
        if (stations[op] != tavunone || opdriftprev[op] != tavunone)
          continue;
        const bool head = opdriftnext[op] != tavunone;
        if (!opens(op, l) || !(head ? chainfits(op, l) : takes(op, l, noplan))) {
          if (head)
            possible[kept++] = op;
          continue;
        }
        possible[kept++] = op;
        if (late[op] == l && (forced == tavunone || opfixed[op] != 0))
          forced = op;
        candidates.push_back(op);
      }
      possible.resize(kept);
      if (candidates.empty())
        break;
      uint16_t op = forced;
      if (op == tavunone) {
        if (earliest) {
          // The candidate that may go least late, ties at random.
          uint16_t soonest = late[candidates[0]];
          for (uint16_t c : candidates)
            soonest = std::min(soonest, late[c]);
          std::vector<uint16_t> first;
          for (uint16_t c : candidates)
            if (late[c] == soonest)
              first.push_back(c);
          op = first[below(static_cast<uint32_t>(first.size()))];
        } else {
          // Drawn with weight 1 / (stations it may still wait + 1).
          double total = 0.0;
          for (uint16_t c : candidates)
            total += 1.0 / (late[c] - l + 1);
          const double threshold = total * fraction();
          double sum = 0.0;
          op = candidates.back();
          for (uint16_t c : candidates) {
            sum += 1.0 / (late[c] - l + 1);
            if (sum > threshold) {
              op = c;
              break;
            }
          }
          // Stations after this one keep an operation each while they can.
          if (fill[l] > 0 && n - placed <= W - 1 - l)
            break;
          // Past the running ideal time a station takes nothing more; short
          // of it an operation that runs over goes by how far it does.
          const double running = before + load[l];
          const double room = target - running;
          const double over = running + work[op] - target;
          if (fill[l] > 0 && (room <= 0.0 || (over > room && room / (room + over) < fraction())))
            break;
        }
      }
      if (opdriftnext[op] != tavunone) {
        const std::vector<uint16_t> chain = chainof(op);
        for (size_t i = 0; i < chain.size(); ++i)
          put(chain[i], static_cast<uint16_t>(l + i));
      } else {
        put(op, l);
      }
    }
    // An operation whose latest station this was and that is not placed
    // fails the placement.
    for (uint16_t o = 0; o < n; ++o)
      if (stations[o] == tavunone && late[o] <= l)
        return false;
    before += load[l];
  }
  if (placed != n)
    return false;

  // The order: station by station, each in the order placed.
  for (uint16_t o = 0; o < n; ++o)
    order[o] = o;
  std::sort(order.begin(), order.begin() + n, [&](uint16_t a, uint16_t b) {
    return stations[a] != stations[b] ? stations[a] < stations[b] : sequence[a] < sequence[b];
  });
  return true;
}

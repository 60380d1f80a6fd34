// The station data of a product solution: schedule buffer, PERT arrays,
// and the station timing over the variants.
#include "engine/product/tavustationdata.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/framework/classcast.h"
#include "engine/framework/groupoide.h"
#include "engine/framework/groups.h"
#include "engine/framework/threadscratch.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/enginepertsink.h"
#include "engine/product/oplists.h"
#include "engine/product/pertstationtime.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavuthdata.h"
#include "engine/product/tavutables.h"

namespace {

// Every product station information of an individual.
template <typename visit>
void foreachstation(groupoide& owner, visit&& f)
{
  if (owner.grouplist == nullptr)
    return;
  // The bound is inclusive, so groups 0 to G are visited. Groups whose information is not exactly
  // a `tavuinfo` are passed over, so callers need no test of their own.
  for (uint32_t p = 0; p <= owner.G; ++p)
    if (auto* info = exactcast<tavuinfo>(owner.grouplist[p].info); info != nullptr)
      f(*info);
}

// What the tables give for one numbering of the operations: solver
// operations, or the line file's own when a linked operation is timed.
struct numbering {
  // True when `ops` and the tables below are indexed by line-file row, false when by solver
  // operation. All of them must switch together, because an index of one numbering picks an
  // unrelated entry in the other.
  bool lines = false;
  std::span<const uint16_t> ops;
  std::span<const uint8_t> needed;
  std::span<const oppositionrecord> positions;
  std::span<const precedence> preds;
  std::span<const precedence> succs;

  // A variant of 0 and up picks that variant's table, or an empty span when there is none. A
  // negative one means the mean times: the line file's when `lines`, else the owner's durations,
  // or the line-wide ones when the station has no owner.
  std::span<const double> durations(int32_t variant, const mplbindi* owner) const
  {
    if (variant >= 0) {
      const auto& tables = timedvariantdurations(lines);
      return static_cast<size_t>(variant) < tables.size() ? std::span<const double>(tables[static_cast<size_t>(variant)])
                                                          : std::span<const double>();
    }
    if (lines)
      return timedlineopduration();
    return {owner != nullptr ? owner->durations : opoperduration, mplbdata.nops};
  }
};

// The scratch of a thread whose individual is not bound to product arrays.
pertbodyarrays& ownpertbody()
{
  // One record per thread, so two calls on the same thread return the same arrays.
  // `displayschedules` relies on this when it reads the timelines that `timing` left here, and
  // `keep` when it picks up the results of an unbound timing.
  thread_local constinit threadscratch<pertbodyarrays> arrays;
  return arrays.get();
}

repladdarrays& ownrepladd()
{
  thread_local constinit threadscratch<repladdarrays> arrays;
  return arrays.get();
}

double squared(double x) { return x * x; }

// Readies the per-entry records of a timing over the variants that is kept.
void startkeeping(pertbodyarrays& work, std::span<const uint16_t> ops, uint32_t operators)
{
  // An entry is an operation's position in `ops`, and the kept arrays are indexed by it.
  // `keptoperators` gives each entry `operators` consecutive slots: with 3 operators, entry 2 owns
  // slots 6 to 8.
  const size_t entries = ops.size();
  work.keptstarts.assign(entries, 0.0f);
  work.kepttimes.assign(entries, 0.0f);
  work.keptvalue.assign(entries, 0.0);
  work.keptheld.assign(entries, 0);
  work.kepttaken.assign(entries, 0);
  work.keptcounts.assign(entries, 0);
  work.keptoperators.assign(entries * operators, 0);
  for (size_t k = 0; k < entries; ++k) {
    // `entryof` turns an operation back into its entry. It only grows and is not cleared between
    // stations, so it may hold entries of an earlier set; a reader must check that `ops` at that
    // entry really is the operation.
    if (ops[k] >= work.entryof.size())
      work.entryof.resize(ops[k] + 1u);
    work.entryof[ops[k]] = static_cast<uint16_t>(k);
  }
}

// Takes from the variant just timed (value t, operation durations
// `durations`) the schedule of the entries it decides. An operation takes
// its start and its operators from the variant of largest value among
// those that hold it (a duration above 0 there; the first such variant on
// a tie), so that an operation the variant of the peak leaves out is still
// given where and when it is worked; an operation no variant holds keeps
// those of the variant of largest value, whose timelines (`largest`) are
// the station's kept schedule.
void keepvariant(pertbodyarrays& work, std::span<const uint16_t> ops, std::span<const double> durations, double t,
                 bool largest, uint32_t operators)
{
  if (largest)
    work.keptlines = work.timelines;
  bool taken = false;
  for (size_t k = 0; k < ops.size(); ++k) {
    const uint16_t op = ops[k];
    const bool holds = op < durations.size() && durations[op] > 0.0;
    // Example: variants of values 10, 12 and 11, with the operation held in the first and third.
    // It takes the first, passes over 12 because a holding variant already decided it, then takes
    // 11 as larger than 10. Had the first not held it, its placing would be provisional, and a
    // later holding variant would replace it even with a smaller value.
    const bool take = holds ? work.keptheld[k] == 0 || t > work.keptvalue[k] : work.keptheld[k] == 0 && largest;
    work.kepttaken[k] = take ? 1 : 0;
    if (!take)
      continue;
    taken = true;
    work.keptheld[k] = holds ? 1 : 0;
    work.keptvalue[k] = t;
    work.keptstarts[k] = op < work.scratch.times.size() ? static_cast<float>(work.scratch.times[op]) : 0.0f;
    work.kepttimes[k] = op < work.scratch.starts.size() ? static_cast<float>(work.scratch.starts[op]) : 0.0f;
    // The operator count restarts, so the operators collected from a variant taken earlier are
    // overwritten and not added to.
    work.keptcounts[k] = 0;
  }
  if (!taken)
    return;
  // The operators of the entries taken, in operator order.
  for (uint32_t i = 0; i < work.timelines.lines.size() && i < operators; ++i)
    for (const pertinterval& interval : work.timelines.lines[i]) {
      if (interval.op == pertidle || interval.op >= work.entryof.size())
        continue;
      // The comparison with `ops` in the next test rejects a leftover mapping of an earlier
      // station. The count limit keeps the writes inside the entry's own slots.
      const uint16_t k = work.entryof[interval.op];
      if (k < ops.size() && ops[k] == interval.op && work.kepttaken[k] != 0 && work.keptcounts[k] < operators)
        work.keptoperators[k * operators + work.keptcounts[k]++] = static_cast<uint8_t>(i);
    }
}

} // namespace

// The sizes come from the line tables, so these must be final before the call. Every array is
// sized anew and all stored timings are forgotten; a later change of the operator or variant
// counts needs another call.
bool tavustationdata::prepare(groupoide& owner)
{
  const uint32_t n = mplbdata.nops;
  const size_t rows = lineopoperators.size();
  uint32_t largest = 1;
  size_t capacity = 0;
  for (uint16_t s = 0; s < nbrws; ++s) {
    // The maximum starts at 1 because a group without a station number is timed with one operator
    // and needs a schedule slot as well.
    largest = std::max<uint32_t>(largest, wsoperators[s]);
    capacity += std::max<uint32_t>(wsoperators[s], 1);
  }
  // Example: stations of 2 and 1 operators and three operations of one operator each give 3 + 6 =
  // 9 records. This is only a starting size, as `reserve` grows the buffer on demand.
  for (uint8_t count : lineopoperators)
    capacity += 2u * count;
  try {
    records.assign(capacity, schedulerecord());
    inuse = 0;
    opstarts.assign(rows, 0.0f);
    optimes.assign(rows, 0.0f);
    operatorroom.assign(rows, 0);
    operatorcount.assign(rows, 0);
    operatorfirst.assign(rows, 0);
    std::vector<uint16_t> members(rows);
    // Each solver operation is expanded to its line-file rows, and each row gets room for the
    // larger of the row's own operator count and the solver operation's. A row that no solver
    // operation covers keeps room 0.
    for (uint32_t s = 0; s < n; ++s) {
      const uint16_t op = static_cast<uint16_t>(s);
      const uint32_t count = expandops(members, std::span<const uint16_t>(&op, 1));
      for (uint32_t m = 0; m < count; ++m)
        operatorroom[members[m]] = std::max(lineopoperators[members[m]], opoperators[op]);
    }
    // The rooms are laid end to end in `operatorlist`. Rooms of 1, 2 and 1 give first entries 0, 1
    // and 3 and a list of 4.
    uint32_t room = 0;
    for (size_t r = 0; r < rows; ++r) {
      operatorfirst[r] = room;
      room += operatorroom[r];
    }
    operatorlist.assign(room, 0);
    varianttimes.clear();
    operatorloads.clear();
    pertholder.assign(MAXNBWS, 0xFFFF);
    // Outside PERT mode these arrays stay empty. The size tests in `timing` and `keep` then fail,
    // so nothing is reused from them or written to them.
    if (pertengaged != 0) {
      const size_t slots = static_cast<size_t>(std::max(mplbdata.variants->nvariants, 1));
      varianttimes.resize(nbrws);
      operatorloads.resize(nbrws);
      for (uint16_t s = 0; s < nbrws; ++s) {
        varianttimes[s].assign(slots, 0.0f);
        operatorloads[s].assign(slots * wsoperators[s], 0.0);
      }
    }
    std::fill(std::begin(stationmasks), std::end(stationmasks), 0u);
    foreachstation(owner, [&](tavuinfo& info) {
      info.data = this;
      info.schedules.assign(largest, tavuinfo::noschedule);
      info.schedulelengths.assign(largest, 0);
      info.secondvalid = 0;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void tavustationdata::empty(groupoide& owner)
{
  inuse = 0;
  // The stored variant times and loads stay in place, but without a holder `timing` does not reuse
  // them. The buffer keeps its capacity too.
  std::fill(pertholder.begin(), pertholder.end(), uint16_t{0xFFFF});
  std::fill(std::begin(stationmasks), std::end(stationmasks), 0u);
  foreachstation(owner, [](tavuinfo& info) {
    info.dropschedules();
    info.secondvalid = 0;
  });
}

void tavustationdata::bind(threaddatatype* record)
{
  // Only pointers are taken; the arrays remain the thread record's. With a null record both become
  // null, and timings fall back to the calling thread's own scratch.
  auto* product = static_cast<tavuthdatatype*>(record);
  pertbody = product != nullptr ? product->pertbody : nullptr;
  repladd = product != nullptr ? product->repladd : nullptr;
}

void tavustationdata::share(const tavustationdata& other)
{
  // Both solutions then write to the same arrays, so they may only be timed one after the other,
  // and results left there by one are overwritten by the next timing of either.
  pertbody = other.pertbody;
  repladd = other.repladd;
}

std::span<const schedulerecord> tavustationdata::schedule(const tavuinfo& station, uint32_t oper) const
{
  if (oper >= station.schedules.size() || station.schedules[oper] == tavuinfo::noschedule)
    return {};
  const uint32_t first = station.schedules[oper];
  const uint32_t length = station.schedulelengths[oper];
  // The closing record lies at `first + length` and must be inside the buffer too, hence the test
  // for equality. The returned span points into `records`, so it holds only until `reserve` or
  // `compact` moves them.
  if (first + length >= records.size())
    return {};
  return {records.data() + first, length};
}

void tavustationdata::compact(groupoide& owner)
{
  // The live schedules, each an operator's records and its closing one.
  struct piece {
    uint32_t first;
    uint32_t length;
    // Points at the station's own start index, so that the move can correct it. The `schedules`
    // arrays must not be resized while pieces exist.
    uint32_t* pointer;
  };
  std::vector<piece> pieces;
  foreachstation(owner, [&](tavuinfo& info) {
    // A station whose timing no longer holds gives up its schedules here, which is where the space
    // is won back.
    if (info.secondvalid == 0) {
      info.dropschedules();
      return;
    }
    for (size_t i = 0; i < info.schedules.size(); ++i)
      if (info.schedules[i] != tavuinfo::noschedule)
        pieces.push_back({info.schedules[i], info.schedulelengths[i] + 1, &info.schedules[i]});
  });
  std::sort(pieces.begin(), pieces.end(), [](const piece& a, const piece& b) { return a.first < b.first; });
  // Example: pieces at 5 of length 3 and at 12 of length 4 move to 0 and 3, and 7 records are in
  // use afterwards.
  uint32_t end = 0;
  for (const piece& p : pieces) {
    // In buffer order every piece moves down (or stays), so copying
    // forward never overwrites a record still to be moved.
    std::copy(records.begin() + p.first, records.begin() + p.first + p.length, records.begin() + end);
    *p.pointer = end;
    end += p.length;
  }
  inuse = end;
}

bool tavustationdata::reserve(groupoide& owner, uint32_t count)
{
  if (records.size() - inuse >= count)
    return true;
  compact(owner);
  if (records.size() - inuse >= count)
    return true;
  try {
    // At least doubling keeps repeated growth rare, while the second term covers a single large
    // request. With 100 records, 90 in use and 150 wanted, the size becomes 240, not 200.
    records.resize(std::max<size_t>(2 * records.size(), static_cast<size_t>(inuse) + count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

stationtiming tavustationdata::stationtime(tavuinfo& station, int32_t variant, std::span<const uint16_t> add,
                                           std::span<const uint16_t> remove)
{
  // Only an unchanged set may be stored, since a trial with `add` or `remove` does not describe
  // the station as it is. A single variant or the mean times return from `timing` before the
  // storing step, so for them the station is left alone as well.
  return timing(station, variant, add, remove, add.empty() && remove.empty() ? &station : nullptr);
}

stationtiming tavustationdata::measure(const tavuinfo& station) { return timing(station, -1, {}, {}, nullptr); }

std::vector<std::vector<schedulerecord>> tavustationdata::displayschedules(const tavuinfo& station, int32_t variant)
{
  // Everything out of range becomes -2, the mean times. A -1 must not get through: it would time
  // all variants, and the timelines left behind would be those of the last one.
  const int32_t v = variant >= 0 && variant < mplbdata.variants->nvariants ? variant : -2;
  const stationtiming timed = timing(station, v, {}, {}, nullptr, true);
  std::vector<std::vector<schedulerecord>> schedules;
  if (timed.stopped)
    return schedules;
  const perttimelines& timelines = ownpertbody().timelines;
  const uint16_t s = station.station();
  const uint32_t operators = s != tavunone ? wsoperators[s] : 1;
  schedules.resize(std::min<size_t>(operators, timelines.lines.size()));
  for (size_t i = 0; i < schedules.size(); ++i)
    for (const pertinterval& interval : timelines.lines[i]) {
      // The closing record reaches to 1e29 or beyond and marks the end, so it is not shown.
      if (interval.end >= 1e29)
        break;
      uint16_t op = interval.op;
      if (op != pertidle && !timed.lines)
        op = op < mplbdata.nops ? static_cast<uint16_t>(mplbdata.operations[op].row) : pertidle;
      schedules[i].push_back({static_cast<float>(interval.start), static_cast<float>(interval.end), op});
    }
  return schedules;
}

stationtiming tavustationdata::timing(const tavuinfo& station, int32_t variant, std::span<const uint16_t> add,
                                      std::span<const uint16_t> remove, tavuinfo* keepin, bool ownscratch)
{
  stationtiming result;
  // The scratch chosen here must be the one `keep` reads later. `keep` knows nothing of
  // `ownscratch`, so a caller must not combine `ownscratch` with `keepin`.
  pertbodyarrays& work = pertbody != nullptr && !ownscratch ? *pertbody : ownpertbody();
  repladdarrays& lists = repladd != nullptr && !ownscratch ? *repladd : ownrepladd();
  const uint32_t n = mplbdata.nops;
  const uint16_t s = station.station();
  const uint32_t operators = s != tavunone ? wsoperators[s] : 1;
  mplbindi* owner = station.owner();

  // The set: the station's operations without `remove`, then `add`.
  uint16_t count = 0;
  const uint16_t* own = station.operations(count);
  std::vector<uint16_t>& setops = lists.stationops;
  setops.clear();
  for (uint16_t i = 0; i < count; ++i)
    if (std::find(remove.begin(), remove.end(), own[i]) == remove.end())
      setops.push_back(own[i]);
  for (uint16_t a : add)
    if (a < n)
      setops.push_back(a);
  const bool changes = !add.empty() || !remove.empty();

  numbering numbers;
  // The span refers to the vector's storage, so `setops` must be complete by now; a later
  // insertion could leave the span dangling.
  numbers.ops = setops;
  numbers.needed = {opoperators, n};
  numbers.preds = {predlist, n};
  numbers.succs = {succlist, n};
  if (positionmode != 0)
    numbers.positions = {oppositionsets, n};
  const bool linked = std::any_of(setops.begin(), setops.end(), [](uint16_t o) {
    const uint32_t link = mplbdata.operations[o].link;
    return link < MAXNBLINKS && !linkrows[link].empty();
  });
  // One linked operation is enough to time the whole set by line-file rows. Operations, operator
  // needs, precedences and positions are all replaced together here, and the durations follow
  // through `numbers.lines`.
  if (linked && orgfile != nullptr) {
    lists.expanded.resize(lineopoperators.size() + 1);
    const uint32_t rows = expandops(lists.expanded, setops);
    numbers.lines = true;
    numbers.ops = std::span<const uint16_t>(lists.expanded).first(rows);
    numbers.needed = lineopoperators;
    numbers.preds = orgfile->oppreds;
    numbers.succs = orgfile->opsuccs;
    numbers.positions = positionmode != 0 ? std::span<const oppositionrecord>(lineoppositions)
                                          : std::span<const oppositionrecord>();
  }
  result.lines = numbers.lines;
  pertstation timed{numbers.ops,        operators,        {}, numbers.needed, numbers.positions,
                    positionmode != 0 && s != tavunone ? std::span<const uint32_t>(wsoperposexpanded[s])
                                                       : std::span<const uint32_t>(),
                    numbers.preds,      numbers.succs};
  const pertcontrol control = enginepertcontrol();
  const auto timeone = [&](int32_t v) {
    // The durations are the only part of the input that differs between variants, so the same
    // station record serves them all.
    timed.durations = numbers.durations(v, owner);
    return pertstationtime(work.scratch, timed, work.timelines, control);
  };

  // One variant, or the mean times: nothing is stored.
  if (variant != -1) {
    // A variant the line does not have gives a time of 0 without `stopped`.
    if (variant >= 0 && (mplbdata.variants->nvariants == 0 || variant >= mplbdata.variants->nvariants))
      return result;
    result.time = timeone(variant < -1 ? -2 : variant);
    result.smallest = result.largest = result.time;
    if (control.stopped()) {
      result.time = 0.0;
      result.stopped = true;
    }
    return result;
  }

  // Every variant. With implicit variants the mean times stand for the
  // line's one variant.
  const int32_t nv = mplbdata.variants->nvariants;
  const int32_t slots = std::max(nv, 1);
  // With custom models, variant 0 is left out of the time, the extremes and the loads. Its slot
  // still exists, so that slots and variant numbers agree.
  const int32_t first = nv > 0 && orgfile != nullptr && orgfile->custommodels == 1 ? 1 : 0;
  const bool store = keepin != nullptr;
  const double ideal = station.idealtime();
  const double peak = station.peaklimit();
  work.varianttimes.assign(static_cast<size_t>(slots), 0.0f);
  // The loads lie variant by variant: with 3 operators, operator 1 in variant 2 is at 2 * 3 + 1 =
  // 7. The stored `operatorloads` are copied as they stand and share this layout.
  work.variantloads.assign(static_cast<size_t>(slots) * operators, 0.0);
  work.operatorpeak.assign(operators, 0.0);
  // All variants are timed unless the test below clears their flag. That happens only with
  // changes, so a timing that is stored has seen each of its variants anew and `keepvariant`
  // misses none.
  work.recompute.assign(static_cast<size_t>(slots), 1);
  if (store)
    startkeeping(work, numbers.ops, operators);

  // Variants the changes cannot affect keep the station's stored values:
  // an added or removed operation of duration 0 in a variant, with no
  // precedence to the station's operations, leaves the schedule as it was.
  const bool held = changes && !numbers.lines && s != tavunone && station.secondvalid != 0 &&
                    s < pertholder.size() && station.entry != nullptr && pertholder[s] == station.entry->number &&
                    s < varianttimes.size() && varianttimes[s].size() == static_cast<size_t>(slots) &&
                    operatorloads[s].size() == static_cast<size_t>(slots) * operators;
  if (held) {
    // `inset` is a membership mark per solver operation that stays allocated between calls. It
    // relies on being all 0 at the start.
    work.inset.resize(n);
    for (uint16_t i = 0; i < count; ++i)
      work.inset[own[i]] = 1;
    for (uint16_t a : add)
      if (a < n)
        work.inset[a] = 1;
    bool linkedtoset = false;
    // The removed operations are still marked, being among the station's own, and the added ones
    // are marked too. A precedence between two changed operations therefore also counts as a link
    // and forces every variant to be timed.
    for (auto changed : {add, remove})
      for (uint16_t x : changed)
        for (const precedence* list : {&predlist[x], &succlist[x]})
          for (uint16_t e = 0; e < list->count; ++e)
            linkedtoset = linkedtoset || (list->numbers[e] < n && list->numbers[e] != x && work.inset[list->numbers[e]]);
    // Only the marks that were set are taken back, which is cheaper than clearing the whole array.
    // A mark left behind would make later stations look linked.
    for (uint16_t i = 0; i < count; ++i)
      work.inset[own[i]] = 0;
    for (uint16_t a : add)
      if (a < n)
        work.inset[a] = 0;
    if (!linkedtoset && nv > 0)
      for (int32_t v = first; v < nv; ++v) {
        const std::vector<double>& durations = timedvariantdurations(false)[static_cast<size_t>(v)];
        bool affected = false;
        for (auto changed : {add, remove})
          for (uint16_t x : changed)
            affected = affected || (x < durations.size() && durations[x] != 0.0);
        // Example: an added operation lasting 0, 5 and 0 in three variants leaves only the second
        // to be timed; the other two are copied from the stored values.
        work.recompute[static_cast<size_t>(v)] = affected ? 1 : 0;
      }
  }

  double weighted = 0.0;
  double shares = 0.0;
  double plain = 0.0;
  int32_t timedvariants = 0;
  for (int32_t v = first; v < slots; ++v) {
    const size_t slot = static_cast<size_t>(v);
    double t;
    double* loads = work.variantloads.data() + slot * operators;
    if (work.recompute[slot] == 0) {
      t = varianttimes[s][slot];
      std::copy_n(operatorloads[s].begin() + static_cast<std::ptrdiff_t>(slot * operators), operators, loads);
    } else {
      t = timeone(nv > 0 ? v : -2);
      if (control.stopped()) {
        // The return comes before anything is stored, so an aborted timing leaves the station's
        // earlier values and schedules as they were.
        result.stopped = true;
        return result;
      }
      // The operators' loads in this variant.
      for (uint32_t i = 0; i < operators; ++i)
        loads[i] = squared(tavuratio(work.timelines.finishingtime(i), ideal / operators));
      if (store)
        keepvariant(work, numbers.ops, timed.durations, t, timedvariants == 0 || t > result.largest, operators);
    }
    work.varianttimes[slot] = static_cast<float>(t);
    // The maximum is taken per operator, so the summed load may mix variants: loads of 1.44 and
    // 0.25 in one and 0.49 and 1.0 in another give 2.44.
    for (uint32_t i = 0; i < operators; ++i)
      work.operatorpeak[i] = std::max(work.operatorpeak[i], loads[i]);
    if (timedvariants == 0) {
      result.smallest = result.largest = t;
    } else {
      result.smallest = std::min(result.smallest, t);
      result.largest = std::max(result.largest, t);
    }
    ++timedvariants;
    // Example: shares of 60 and 40 with times 10 and 20 give 1400 * 0.01 = 14. With variant 0 left
    // out and shares of 30 and 20, the sum 700 is divided by 50, again 14. If the remaining shares
    // are all 0, the plain mean is used.
    const double p = nv > 0 ? mplbdata.variants->percents[slot] : 100.0;
    weighted += p * t;
    shares += p;
    plain += t;
  }
  // Without the custom models' variant the shares are renormalised.
  if (first == 0)
    result.time = weighted * 0.01;
  else if (shares > 0.0)
    result.time = weighted / shares;
  else
    result.time = timedvariants > 0 ? plain / timedvariants : 0.0;
  for (uint32_t i = 0; i < operators; ++i)
    result.operatorload += work.operatorpeak[i];
  // A largest variant time above the peak costs its squared excess; the
  // station keeps the result when asked.
  if (result.largest > peak)
    result.peakexcess = squared(tavuratio(result.largest - peak, peak));
  if (store)
    keep(*keepin, numbers.lines, numbers.ops, result);
  return result;
}

void tavustationdata::keep(tavuinfo& station, bool lines, std::span<const uint16_t> ops, const stationtiming& result)
{
  // Reads what the timing just left in the scratch, so no other timing may run between the two.
  pertbodyarrays& work = pertbody != nullptr ? *pertbody : ownpertbody();
  const uint16_t s = station.station();
  // The station's own timing.
  station.secondvalid = 1;
  station.secondcache = static_cast<float>(result.time);
  station.minvarianttime = static_cast<float>(result.smallest);
  station.maxvarianttime = static_cast<float>(result.largest);
  station.peakexcess = result.peakexcess;
  station.operatorload = result.operatorload;
  // The holder is written together with the values, as it is what lets a later trial on the same
  // group reuse them. A station without a number has no place in these arrays.
  if (s != tavunone && s < varianttimes.size() && varianttimes[s].size() == work.varianttimes.size() &&
      operatorloads[s].size() == work.variantloads.size() && station.entry != nullptr) {
    std::copy(work.varianttimes.begin(), work.varianttimes.end(), varianttimes[s].begin());
    std::copy(work.variantloads.begin(), work.variantloads.end(), operatorloads[s].begin());
    pertholder[s] = station.entry->number;
  }

  // The kept schedule into the buffer.
  station.dropschedules();
  // The old schedules are dropped before room is sought, because `reserve` may compact and would
  // otherwise carry them along. Without an owner or room, the station keeps its times but has no
  // schedule.
  uint32_t needed = 0;
  for (const auto& line : work.keptlines.lines)
    needed += static_cast<uint32_t>(line.size());
  groupoide* owner = station.entry != nullptr ? station.entry->owner : nullptr;
  if (owner == nullptr || !reserve(*owner, needed))
    return;
  for (size_t i = 0; i < work.keptlines.lines.size() && i < station.schedules.size(); ++i) {
    const auto& line = work.keptlines.lines[i];
    station.schedules[i] = inuse;
    // The length leaves out the closing record, although that is copied too. Each line must
    // therefore hold at least that one record.
    station.schedulelengths[i] = static_cast<uint32_t>(line.size()) - 1;
    for (const pertinterval& interval : line)
      records[inuse++] = {static_cast<float>(interval.start), static_cast<float>(interval.end), interval.op};
  }

  // Starts and operators of the station's operations, each as the
  // variant kept for it schedules it.
  const auto rowof = [lines](uint16_t op) { return lines ? op : static_cast<uint16_t>(mplbdata.operations[op].row); };
  // Recovers the number of slots per entry that `startkeeping` used.
  const size_t operators = ops.empty() ? 0 : work.keptoperators.size() / ops.size();
  for (size_t k = 0; k < ops.size(); ++k) {
    const uint16_t row = rowof(ops[k]);
    if (row >= opstarts.size())
      continue;
    opstarts[row] = k < work.keptstarts.size() ? work.keptstarts[k] : 0.0f;
    optimes[row] = k < work.kepttimes.size() ? work.kepttimes[k] : 0.0f;
    // The count is cut to the row's room, so the copy cannot run into the next row's entries. With
    // 3 operators found and room for 2, the two of lowest number are kept.
    const uint8_t count = k < work.keptcounts.size() ? std::min(work.keptcounts[k], operatorroom[row]) : 0;
    std::copy_n(work.keptoperators.begin() + static_cast<std::ptrdiff_t>(k * operators), count,
                operatorlist.begin() + operatorfirst[row]);
    operatorcount[row] = count;
  }
}

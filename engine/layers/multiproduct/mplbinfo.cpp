// The information of one workstation of a multi-product line.
#include "engine/layers/multiproduct/mplbinfo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/api/channels.h"
#include "engine/framework/classcast.h"
#include "engine/framework/groupoide.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/threadscratch.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

constexpr uint32_t stylekinds = 127;

int32_t nvariants() { return mplbdata.variants->nvariants; }

double percentof(int32_t v)
{
  const std::vector<float>& percents = mplbdata.variants->percents;
  return static_cast<size_t>(v) < percents.size() ? percents[static_cast<size_t>(v)] : 0.0;
}

// An operation's time in variant v for time column `column`: in the
// variants it belongs to (a fixed operation belongs to all), and only when
// the run counts its work.
int32_t optime(const operation& op, int32_t v, uint8_t column)
{
  if (column >= op.times.size() || (op.timemode == timesbykind && !op.invariant(v)) || !workcounted(op.index))
    return 0;
  return op.times[column];
}

// The link time of a linked operation in variant v, when the line's link
// table holds one.
bool linktime(const operation& op, int32_t v, float& time)
{
  if (op.link == nolink || orgfile == nullptr || orgfile->links == nullptr ||
      op.link >= static_cast<uint32_t>(orgfile->links->count))
    return false;
  const std::vector<float>& pervariant = orgfile->links->variantlinktimes[op.link];
  if (v < 0 || static_cast<size_t>(v) >= pervariant.size())
    return false;
  time = pervariant[static_cast<size_t>(v)];
  return true;
}

// The time of an operation in variant v on a station of column
// `stationcolumn`: its link's time for a linked operation.
double stationoptime(uint16_t object, int32_t v, uint8_t stationcolumn)
{
  const operation& op = mplbdata.operations[object];
  float time = 0.0f;
  if (!workcounted(object))
    return 0.0;
  if (linktime(op, v, time))
    return time;
  return optime(op, v, opcolumn(op.kind, stationcolumn));
}

// Truncation of a non-negative sum to an integer, within range.
int64_t truncated(double value)
{
  if (!(value < 9.0e18))
    return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(value);
}

bool ismachinekind(uint8_t kind) { return kind == 1 || kind == 2 || kind == 5; }

} // namespace

mplbinfo::mplbinfo() { objsize = sizeof(mplbinfo); }

groupinfo* mplbinfo::create() { return new mplbinfo; }

void mplbinfo::destroy() { delete this; }

mplbindi* mplbinfo::owner() const
{
  if (entry == nullptr)
    return nullptr;
  return entry->owner == ownerkey ? ownercast : exactcast<mplbindi>(entry->owner);
}

const uint16_t* mplbinfo::operations(uint16_t& count) const
{
  count = 0;
  if (entry == nullptr || entry->owner == nullptr)
    return nullptr;
  const group& g = entry->record();
  if (g.count == 0 || g.first == nofirst)
    return nullptr;
  count = g.count;
  return entry->owner->objects + g.first;
}

uint8_t mplbinfo::resolvekind(uint8_t kindtoresolve)
{
  mplbindi* individual = owner();
  return ::resolvekind(kindtoresolve, individual != nullptr ? *individual->randstate : randseed);
}

void mplbinfo::assign(groupinfo* other)
{
  const auto* from = static_cast<const mplbinfo*>(other);
  kind = from->kind;
  timevalid = from->timevalid;
  if (timevalid != 0) {
    cachedtime = from->cachedtime;
    minvarianttime = from->minvarianttime;
    maxvarianttime = from->maxvarianttime;
  }
  secondvalid = from->secondvalid;
  if (secondvalid != 0)
    secondcache = from->secondcache;
  workload = from->workload;
  optionalload = from->optionalload;
  forgetmemo();
  lbinfo::assign(other);
}

int32_t mplbinfo::weightedtime(uint16_t object, uint8_t column) const
{
  return column < 3 && workcounted(object) ? mplbdata.operations[object].weighted[column] : 0;
}

int32_t mplbinfo::weightedoptime(uint16_t object)
{
  if (!workcounted(object))
    return 0;
  if (kind > 2 || nvariants() == 0)
    return static_cast<int32_t>(mplbdata.operations[object].averagetime);
  return weightedtime(object, opcolumn(mplbdata.operations[object].kind, kind));
}

uint32_t mplbinfo::computefill() const
{
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  const int32_t nv = nvariants();
  if (nv == 0) {
    uint64_t sum = 0;
    for (uint16_t i = 0; i < count; ++i)
      sum += workcounted(list[i]) ? mplbdata.operations[list[i]].averagetime : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
  }
  int64_t accumulated = 0;
  for (int32_t v = 0; v < nv; ++v) {
    int64_t time = 0;
    for (uint16_t i = 0; i < count; ++i) {
      const operation& op = mplbdata.operations[list[i]];
      time += optime(op, v, opcolumn(op.kind, kind));
    }
    accumulated = truncated(static_cast<double>(accumulated) + static_cast<double>(time) * percentof(v));
  }
  return static_cast<uint32_t>(std::min<double>(std::trunc(accumulated * 0.01), std::numeric_limits<uint32_t>::max()));
}

void mplbinfo::putobject(uint16_t object, groupcontents* from)
{
  auto* source = from != nullptr ? static_cast<mplbinfo*>(from->info) : nullptr;
  const operation& op = mplbdata.operations[object];
  // This station and the one the operation leaves are marked changed, their
  // cached times no longer valid.
  changed = 1;
  timevalid = 0;
  secondvalid = 0;
  if (source != nullptr) {
    source->changed = 1;
    source->timevalid = 0;
    source->secondvalid = 0;
  }
  // The first operation decides the station's kind.
  mplbindi* individual = owner();
  const bool pool = ispool();
  if (!pool) {
    if (entry->record().count == 1)
      kind = stationkind(object);
    if (!kindcompatible(object))
      txtwrite(styleboldred, "Error: Unexpected Operation type obj %d.\n", static_cast<int>(op.number));
    if (individual != nullptr)
      individual->invalidatelevels();
  }
  // Workloads.
  const double work = opoperators[object] * (individual != nullptr ? individual->durations[object] : 0.0);
  if (!pool)
    workload += work;
  if (source != nullptr && !source->ispool()) {
    if (source->entry->record().count == 0) {
      source->workload = 0.0;
      source->fill = 0;
    } else {
      source->workload -= work;
      source->fill = source->computefill();
    }
  }
  // A station whose kind does not take its first operation takes the
  // operation's own kind, as a column.
  if (!pool) {
    if (entry->record().count == 1 && (kind > 2 || !::kindcompatible(op.kind, kind)))
      kind = resolvekind(op.kind);
    fill = computefill();
  }
}

void mplbinfo::clearinfo()
{
  lbinfo::clearinfo();
  if (entry != nullptr && entry->owner != ownerkey) {
    ownerkey = entry->owner;
    ownercast = exactcast<mplbindi>(ownerkey);
  }
  workload = 0.0;
  kind = kindundecided;
  fill = 0;
  timevalid = 0;
  forgetmemo();
}

bool mplbinfo::canput(uint16_t object)
{
  const uint8_t opkind = mplbdata.operations[object].kind;
  // Kinds: manual and machine work apart; a fixed operation alone.
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  if (count == 1) {
    const operation& single = mplbdata.operations[list[0]];
    if (single.timemode == timesfixed)
      return false;
    uint8_t column = single.kind > 2 ? stationkind(list[0]) : single.kind;
    if (column == 0 && ismachinekind(opkind))
      return false;
    if ((column == 1 || column == 2) && opkind == 0)
      return false;
  } else {
    if (kind == 0 && ismachinekind(opkind))
      return false;
    if ((kind == 1 || kind == 2) && opkind == 0)
      return false;
  }
  // Precedence between stations.
  if (!precedenceallows(object))
    return false;
  // Times.
  const uint8_t column = stationkind(object);
  if (!canaddtostation(object, column))
    return false;
  kind = column;
  return true;
}

void mplbinfo::updateattributes() {}

bool mplbinfo::attributesallow(uint16_t) { return true; }

namespace {

// Adds operation `object`'s time on a station of column `kind` to the
// sums of the nv variants.
[[gnu::always_inline]] inline void addvarianttimes(uint16_t object, uint8_t kind, int32_t nv, double* sum)
{
  if (!workcounted(object))
    return;
  const operation& op = mplbdata.operations[object];
  const uint8_t column = opcolumn(op.kind, kind);
  const double time = column < op.times.size() ? op.times[column] : 0;
  float linked = 0.0f;
  if (op.link != nolink && linktime(op, 0, linked)) {
    for (int32_t v = 0; v < nv; ++v)
      sum[v] += stationoptime(object, v, kind);
  } else if (op.timemode == timesbykind) {
    // The variants' bits read straight from the operation's bytes
    // (`invariant`): variants past its bytes do not hold it.
    const uint8_t* const bits = op.variantbits.data();
    const int32_t held = std::min<int32_t>(nv, static_cast<int32_t>(op.variantbits.size() * 8u));
    for (int32_t byte = 0; byte * 8 < held; ++byte)
      for (uint32_t left = bits[byte]; left != 0; left &= left - 1) {
        const int32_t v = byte * 8 + std::countr_zero(left);
        if (v >= held)
          break;
        sum[v] += time;
      }
  } else {
    for (int32_t v = 0; v < nv; ++v)
      sum[v] += time;
  }
}

} // namespace

float mplbinfo::Max_time_variante(const uint16_t* list, uint16_t count)
{
  if (nvariants() == 0) {
    txtwrite(styleboldred, "Max_time_variante called.\n");
    return 0.0f;
  }
  if (list == nullptr)
    list = operations(count);
  return largestvariantsum(list, count, noop, noop);
}

float mplbinfo::Max_time_variante_with(uint16_t added, uint16_t left)
{
  if (nvariants() == 0) {
    txtwrite(styleboldred, "Max_time_variante called.\n");
    return 0.0f;
  }
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  return largestvariantsum(list, count, added, left);
}

void mplbinfo::forgetmemo()
{
  memo.count = 0;
  memo.summed = false;
  memo.withoutknown = 0;
}

// Inline: the peak test asks it for every pull candidate.
[[gnu::always_inline]] inline bool mplbinfo::remembered(const uint16_t* list, uint16_t count)
{
  if (memo.count == count && memo.kind == kind) {
    uint16_t same = 0;
    while (same < count && list[same] == memo.ops[same])
      ++same;
    if (same == count)
      return true;
  }
  forgetmemo();
  memo.count = count;
  memo.kind = kind;
  std::copy_n(list, count, memo.ops);
  return false;
}

float mplbinfo::largestvariantsum(const uint16_t* list, uint16_t count, uint16_t added, uint16_t left)
{
  uint32_t taken = added != noop ? 1 : 0;
  for (uint16_t i = 0; i < count && taken == 0; ++i)
    taken += list[i] != left ? 1 : 0;
  if (taken == 0)
    return 0.0f;
  if (kind > 2) {
    txtwrite(stylebold, "kind of work station not defined..%d............\n", kind);
    kind = resolvekind(kind);
  }
  // The sums of every variant, operation after operation (each variant's
  // sum takes the operations in list order, `added` last); a line of a
  // few variants sums on the stack.
  const int32_t nv = nvariants();
  constexpr int32_t fewvariants = memovariants;
  double few[fewvariants];
  double* sum = few;
  if (nv > fewvariants) {
    thread_local constinit threadscratch<std::vector<double>> sumsscratch;
    std::vector<double>& sums = sumsscratch.get();
    sums.resize(static_cast<size_t>(nv));
    sum = sums.data();
  }
  // A list remembered gives its sums before `added`, or its largest sum
  // without `left`, as they were summed in that order before.
  const bool memoable = nv <= memovariants && count <= memoops && (added == noop) != (left == noop);
  const bool known = memoable && remembered(list, count);
  const uint16_t at = memoable && left != noop ? static_cast<uint16_t>(std::find(list, list + count, left) - list) : count;
  if (known && at < count && (memo.withoutknown >> at & 1u) != 0)
    return memo.without[at];
  const bool ownsums = memoable && added != noop;
  if (!ownsums || !known || !memo.summed) {
    double* into = ownsums ? memo.sums : sum;
    std::fill_n(into, nv, 0.0);
    for (uint16_t i = 0; i < count; ++i)
      if (list[i] != left)
        addvarianttimes(list[i], kind, nv, into);
    memo.summed = memo.summed || ownsums;
  }
  if (ownsums)
    std::copy_n(memo.sums, nv, sum);
  if (added != noop)
    addvarianttimes(added, kind, nv, sum);
  double largest = 0.0;
  for (int32_t v = 0; v < nv; ++v)
    largest = std::max(largest, sum[v]);
  if (at < count) {
    memo.without[at] = static_cast<float>(largest);
    memo.withoutknown |= 1u << at;
  }
  return static_cast<float>(largest);
}

bool mplbinfo::checkexchange(uint16_t a1, uint16_t a2, uint16_t a3, uint16_t r1, uint16_t r2, uint16_t r3,
                             const uint16_t* list, uint16_t count)
{
  // Without variants there is no peak to keep.
  if (nvariants() == 0)
    return true;
  thread_local constinit threadscratch<std::vector<uint16_t>> changedscratch;
  std::vector<uint16_t>& changedlist = changedscratch.get();
  changedlist.clear();
  uint16_t own = 0;
  const uint16_t* ops = operations(own);
  for (uint16_t i = 0; i < own; ++i) {
    uint16_t o = ops[i];
    if (r1 == noop || (o != r1 && o != r2 && o != r3))
      changedlist.push_back(o);
  }
  for (uint16_t a : {a1, a2, a3}) {
    if (a == noop)
      break;
    changedlist.push_back(a);
  }
  changedlist.insert(changedlist.end(), list, list + count);
  return Max_time_variante(changedlist.data(), static_cast<uint16_t>(changedlist.size())) <= mplbdata.maxpeak;
}

bool mplbinfo::timefits(uint16_t object, int32_t budget, int32_t*, int32_t*, mplbinfo*)
{
  return weightedoptime(object) <= budget;
}

bool mplbinfo::canaddtostation(uint16_t object, uint8_t column)
{
  // A station takes one of the three time columns only.
  if (column > 2) {
    showmsg(-1, "impossible kind of work station %d", column);
    return false;
  }
  const operation& op = mplbdata.operations[object];
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  // The weighted time within the cycle.
  int64_t weighted = weightedtime(object, opcolumn(op.kind, column));
  for (uint16_t i = 0; i < count; ++i)
    weighted += weightedtime(list[i], opcolumn(mplbdata.operations[list[i]].kind, column));
  if (weighted > static_cast<int64_t>(mplbdata.cycletime))
    return false;
  // Every variant within the maximum peak time.
  for (int32_t v = 0; v < nvariants(); ++v) {
    int64_t time = optime(op, v, opcolumn(op.kind, column));
    for (uint16_t i = 0; i < count; ++i) {
      const operation& other = mplbdata.operations[list[i]];
      time += optime(other, v, opcolumn(other.kind, column));
      if (time > static_cast<int64_t>(mplbdata.maxpeak))
        return false;
    }
  }
  return true;
}

uint8_t mplbinfo::stationkind(uint16_t object)
{
  const uint8_t own = mplbdata.operations[object].kind;
  uint8_t k = kind == kindundecided ? own : kind;
  switch (k) {
  case 3:
    if (own == 0 || own == 4)
      k = 0;
    else if (own == 1 || own == 5)
      k = 1;
    else if (own == 2)
      k = 5;
    break;
  case 4:
    if (own == 0 || own == 3)
      k = 0;
    else if (own == 1)
      k = 5;
    else if (own == 2 || own == 5)
      k = 2;
    break;
  case 5:
    if (own == 1 || own == 3)
      k = 1;
    else if (own == 2 || own == 4)
      k = 2;
    else if (own == 0) {
      txtwrite(stylekinds, "obj   %d   operations   ", object);
      uint16_t count = 0;
      const uint16_t* list = operations(count);
      for (uint16_t i = 0; i < count; ++i)
        txtwrite(stylekinds, "%d  ", list[i]);
      txtwrite(stylekinds, "\n");
      txtwrite(stylekinds, "manual op in RA ws   kobj   %d    kind   %d\n", own, k);
    }
    break;
  default: break;
  }
  return k < 3 ? k : resolvekind(k);
}

bool mplbinfo::kindcompatible(uint16_t object) { return ::kindcompatible(mplbdata.operations[object].kind, kind); }

float mplbinfo::varianttime(int32_t v)
{
  if (orgfile == nullptr || v < 0 || v >= orgfile->nvariants)
    return 0.0f;
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  float sum = 0.0f;
  for (uint16_t i = 0; i < count; ++i) {
    const operation& op = mplbdata.operations[list[i]];
    float time = 0.0f;
    if (!workcounted(list[i]))
      continue;
    if (linktime(op, v, time)) {
      sum += time;
      continue;
    }
    if (op.row >= static_cast<uint32_t>(orgfile->nops) || !orgfile->invariant(static_cast<int32_t>(op.row), v))
      continue;
    sum += static_cast<float>(orgfile->ops[op.row].times[opcolumn(op.kind, kind)]) * 100.0f;
  }
  return sum;
}

float mplbinfo::Time_variante(int32_t v)
{
  if (nvariants() == 0) {
    txtwrite(styleboldred, "Time_variante called.\n");
    return 0.0f;
  }
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  return variantsum(list, count, v);
}

float mplbinfo::variantsum(const uint16_t* list, uint16_t count, int32_t v)
{
  thread_local constinit threadscratch<std::vector<double>> sumscratch;
  std::vector<double>& sum = sumscratch.get();
  variantsums(list, count, v, v + 1, sum);
  return static_cast<float>(sum[0]);
}

void mplbinfo::variantsums(const uint16_t* list, uint16_t count, int32_t first, int32_t last, std::vector<double>& sums)
{
  sums.assign(static_cast<size_t>(std::max(last - first, 0)), 0.0);
  if (count == 0)
    return;
  if (kind > 2) {
    txtwrite(stylebold, "kind of work station not defined..%d............\n", kind);
    kind = resolvekind(kind);
  }
  // Operation after operation; each variant's sum still takes the
  // operations in list order. A term of 0 leaves a sum as it is.
  for (uint16_t i = 0; i < count; ++i) {
    if (mplbdata.operations[list[i]].link != nolink) {
      for (int32_t v = first; v < last; ++v)
        sums[static_cast<size_t>(v - first)] += stationoptime(list[i], v, kind);
      continue;
    }
    addvariantterms(list[i], first, 1.0, sums);
  }
}

void mplbinfo::addvariantterms(uint16_t object, int32_t first, double sign, std::vector<double>& sums) const
{
  const int32_t last = first + static_cast<int32_t>(sums.size());
  const operation& op = mplbdata.operations[object];
  const uint8_t column = opcolumn(op.kind, kind);
  if (column >= op.times.size() || !workcounted(object))
    return;
  const double term = sign * op.times[column];
  const bool bykind = op.timemode == timesbykind;
  for (int32_t v = first; v < last; ++v)
    if (!bykind || op.invariant(v))
      sums[static_cast<size_t>(v - first)] += term;
}

bool mplbinfo::sumsbyterms(const uint16_t* list, uint16_t count) const
{
  if (nvariants() == 0 || kind > 2)
    return false;
  for (uint16_t i = 0; i < count; ++i)
    if (mplbdata.operations[list[i]].link != nolink)
      return false;
  return true;
}

int32_t mplbinfo::firsttimedvariant() const { return orgfile != nullptr && orgfile->custommodels == 1 ? 1 : 0; }

float mplbinfo::stationtime()
{
  // The cached time, while it is valid.
  if (timevalid != 0)
    return cachedtime;
  uint16_t count = 0;
  const uint16_t* list = operations(count);
  mplbindi* individual = owner();
  // When optional work is costed, the load of the station's optional operations.
  if (basetotalcosted != 0) {
    double load = 0.0;
    for (uint16_t i = 0; i < count; ++i)
      if (optionalwork[list[i]] >= 1)
        load += opoperators[list[i]] * (individual != nullptr ? individual->durations[list[i]] : 0.0);
    optionalload = static_cast<float>(load);
  }
  // The station's time over its list, with the smallest and largest
  // variant times.
  const float time = listtime(list, count, minvarianttime, maxvarianttime);
  // The time is cached until the station changes.
  cachedtime = time;
  timevalid = 1;
  return cachedtime;
}

float mplbinfo::listtime(const uint16_t* list, uint16_t count, float& smallest, float& largest)
{
  double time = 0.0;
  if (nvariants() == 0) {
    // Without variants, the sum of the operations' durations.
    mplbindi* individual = owner();
    for (uint16_t i = 0; i < count; ++i)
      time += individual != nullptr ? individual->durations[list[i]] : 0.0;
    return static_cast<float>(time);
  }
  // The variants of the line, without the extra "Custom models".
  thread_local constinit threadscratch<std::vector<double>> sumsscratch;
  std::vector<double>& sums = sumsscratch.get();
  timedsums(list, count, sums);
  return timefromsums(sums, smallest, largest);
}

void mplbinfo::timedsums(const uint16_t* list, uint16_t count, std::vector<double>& sums)
{
  variantsums(list, count, firsttimedvariant(), nvariants(), sums);
}

float mplbinfo::timefromsums(const std::vector<double>& sums, float& smallest, float& largest) const
{
  const int32_t first = firsttimedvariant();
  double time = 0.0;
  double weighted = 0.0;
  double plain = 0.0;
  double shares = 0.0;
  int32_t timed = 0;
  for (int32_t v = first; v < nvariants(); ++v) {
    const float e = static_cast<float>(sums[static_cast<size_t>(v - first)]);
    if (timed == 0) {
      smallest = e;
      largest = e;
    } else {
      smallest = std::min(smallest, e);
      largest = std::max(largest, e);
    }
    ++timed;
    weighted += e * percentof(v);
    plain += e;
    shares += percentof(v);
  }
  // Variants that have no share count alike.
  if (shares > 0.0)
    time = weighted / shares;
  else if (timed > 0)
    time = plain / timed;
  return static_cast<float>(time);
}

double mplbinfo::relativeload(double time)
{
  return mplbdata.cycletime != 0 ? time / mplbdata.cycletime : 0.0;
}

float mplbinfo::stationcycle() { return std::numeric_limits<float>::max(); }

float mplbinfo::stationlead(int32_t) { return std::numeric_limits<float>::max(); }

// The information of one workstation of a product solution.
#include "engine/product/tavuinfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/api/runflags.h"
#include "engine/framework/classcast.h"
#include "engine/framework/groupoide.h"
#include "engine/framework/groups.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/oplists.h"
#include "engine/product/tavustationcost.h"
#include "engine/product/tavustationdata.h"
#include "engine/product/tavutables.h"

namespace {

double squared(double x) { return x * x; }

// A time as the whole number the sliding search keeps.
int32_t truncated(double time)
{
  // The test is negated so that a NaN, which fails every comparison, also gives the maximum. A
  // time of 3e9 becomes 2147483647, since casting a value outside the int32_t range is undefined.
  if (!(time < static_cast<double>(std::numeric_limits<int32_t>::max())))
    return std::numeric_limits<int32_t>::max();
  // The lower bound is clamped before the cast, which then drops the fraction towards zero: 12.9
  // gives 12 and -12.9 gives -12.
  return static_cast<int32_t>(std::max(time, static_cast<double>(std::numeric_limits<int32_t>::min())));
}

// The relative excess of a time over its limit; 0 within it.
double excess(double time, double limit) { return time > limit ? tavuratio(time - limit, limit) : 0.0; }

} // namespace

tavuinfo::tavuinfo() { objsize = sizeof(tavuinfo); }

groupinfo* tavuinfo::create() { return new tavuinfo; }

// Deletes the object itself, so it must have come from new, as create() makes it, and must not be
// touched afterwards.
void tavuinfo::destroy() { delete this; }

// Any number at or past nbrws reads as tavunone, so one test against tavunone is enough before the
// result indexes a per-station array.
uint16_t tavuinfo::station() const { return stationnumber < nbrws ? stationnumber : tavunone; }

double tavuinfo::idealtime() const
{
  // A group without an owner or a valid station has an ideal time of 0; cycletime() and
  // peaklimit() follow the same rule.
  const mplbindi* x = owner();
  return x != nullptr && station() != tavunone ? x->idealtimes[station()] : 0.0;
}

double tavuinfo::cycletime() const
{
  const mplbindi* x = owner();
  return x != nullptr && station() != tavunone ? x->cycletimes[station()] : 0.0;
}

double tavuinfo::peaklimit() const
{
  const mplbindi* x = owner();
  return x != nullptr && station() != tavunone ? x->peaklimits[station()] : 0.0;
}

uint32_t tavuinfo::stationmask() const
{
  const uint16_t s = station();
  if (s == tavunone)
    return 0;
  // A stored mask of 0 means that none is set, and the workstation's own attribute mask stands in.
  // putobject() relies on this when it stores 0 for a station left empty.
  const uint32_t own = data != nullptr ? data->stationmasks[s] : 0;
  return own != 0 ? own : wsattribmask[s];
}

// Forgets where the schedules lie and how long they are. The records themselves stay in
// data->records, and data->inuse is not lowered.
void tavuinfo::dropschedules()
{
  std::fill(schedules.begin(), schedules.end(), noschedule);
  std::fill(schedulelengths.begin(), schedulelengths.end(), 0u);
}

void tavuinfo::assign(groupinfo* other)
{
  // A source of another class leaves this null; then only the base part is copied and the
  // schedules stay dropped.
  auto* from = dynamic_cast<tavuinfo*>(other);
  mplbinfo::assign(other);
  // Offsets held so far must go before the copy below, which fills only the slots the source has a
  // schedule for; a stale slot would otherwise survive.
  dropschedules();
  if (from == nullptr)
    return;
  peakexcess = from->peakexcess;
  operatorload = from->operatorload;
  attributemask = from->attributemask;
  // The pool and an empty group hold no station, so nothing kept per station is copied for them.
  if (entry == nullptr || ispool() || entry->record().count == 0) {
    stationnumber = tavunone;
    return;
  }
  stationnumber = from->stationnumber;
  const uint16_t s = station();
  // Without tables on both sides there is no timing to carry over; clearing secondvalid makes
  // stationtime() run a new one in PERT mode.
  if (data == nullptr || from->data == nullptr) {
    secondvalid = 0;
    return;
  }
  if (s != tavunone)
    data->stationmasks[s] = from->data->stationmasks[s];
  if (from->secondvalid == 0)
    return;

  // The schedules.
  uint32_t needed = 0;
  // Each schedule takes one record more than its stored length, so lengths 3 and 5 need 4 + 6 = 10
  // records.
  for (size_t i = 0; i < from->schedules.size(); ++i)
    if (from->schedules[i] != noschedule)
      needed += from->schedulelengths[i] + 1;
  // Room is reserved before any iterator into the records is taken. On failure the slots stay at
  // noschedule and the timing is marked invalid, so the group is left without a half-copied
  // result.
  if (!data->reserve(*entry->owner, needed)) {
    secondvalid = 0;
    return;
  }
  for (size_t i = 0; i < from->schedules.size() && i < schedules.size(); ++i) {
    // This length includes the extra record. A slot whose range would run past the source's
    // records is skipped and stays at noschedule.
    const uint32_t length = from->schedulelengths[i] + 1;
    if (from->schedules[i] == noschedule || from->schedules[i] + length > from->data->records.size())
      continue;
    const auto source = from->data->records.begin() + from->schedules[i];
    std::copy(source, source + length, data->records.begin() + data->inuse);
    // The slot takes the offset before inuse advances: with inuse at 40 and a stored length of 3,
    // the slot becomes 40 and inuse becomes 44.
    schedules[i] = data->inuse;
    schedulelengths[i] = length - 1;
    data->inuse += length;
  }

  // Starts and operators of the station's operations.
  uint16_t count = 0;
  const uint16_t* ops = operations(count);
  std::vector<uint16_t> rows(lineopoperators.size());
  // The tables below are indexed by row rather than by operation, so the station's operations are
  // expanded into their rows first.
  const uint32_t nrows = expandops(rows, std::span<const uint16_t>(ops, count));
  for (uint32_t k = 0; k < nrows; ++k) {
    const uint16_t r = rows[k];
    if (r >= data->opstarts.size() || r >= from->data->opstarts.size())
      continue;
    data->opstarts[r] = from->data->opstarts[r];
    data->optimes[r] = from->data->optimes[r];
    data->operatorcount[r] = from->data->operatorcount[r];
    // Each side finds the row's operators through its own operatorfirst, so the two offsets may
    // differ. The count was copied just above and must be set before this line uses it.
    std::copy_n(from->data->operatorlist.begin() + from->data->operatorfirst[r], data->operatorcount[r],
                data->operatorlist.begin() + data->operatorfirst[r]);
  }

  // The per-variant values and loads.
  if (pertengaged != 0 && s != tavunone && s < data->varianttimes.size() && s < from->data->varianttimes.size() &&
      from->entry != nullptr && from->data->pertholder[s] == from->entry->number) {
    // The per-variant values belong to one group at a time, named by pertholder. They are copied
    // only while the source group holds them, and this group then becomes the holder on its side.
    data->varianttimes[s] = from->data->varianttimes[s];
    data->operatorloads[s] = from->data->operatorloads[s];
    data->pertholder[s] = entry->number;
  }
}

void tavuinfo::putobject(uint16_t object, groupcontents* from)
{
  if (data != nullptr && entry != nullptr && !ispool()) {
    const uint16_t s = station();
    if (s != tavunone) {
      // With more than one operation in the group's record the mask already gathered is narrowed
      // further, otherwise it starts from the workstation's mask. A base of 0b110 and an operation
      // mask of 0b011 leave 0b010.
      const uint32_t base = entry->record().count > 1 ? stationmask() : wsattribmask[s];
      data->stationmasks[s] = base & opattribmask[object];
    }
  }
  // The station the operation left takes its mask from what it keeps.
  auto* source = from != nullptr ? exactcast<tavuinfo>(from->info) : nullptr;
  if (source != nullptr && source->data != nullptr && !source->ispool()) {
    const uint16_t s = source->station();
    if (s != tavunone) {
      uint16_t count = 0;
      const uint16_t* ops = source->operations(count);
      // An intersection does not tell which operation cleared a bit, so taking one away cannot be
      // undone in place. The mask is built again from the workstation's mask and the remaining
      // operations.
      uint32_t mask = wsattribmask[s];
      for (uint16_t i = 0; i < count; ++i)
        mask &= opattribmask[ops[i]];
      source->data->stationmasks[s] = count != 0 ? mask : 0;
    }
  }
  mplbinfo::putobject(object, from);
}

void tavuinfo::clearinfo()
{
  mplbinfo::clearinfo();
  dropschedules();
  secondvalid = 0;
  const uint16_t s = station();
  // Another group may have taken over this station's values since; they are wiped only while this
  // group is still their holder.
  if (data != nullptr && entry != nullptr && s != tavunone && s < data->varianttimes.size() &&
      data->pertholder[s] == entry->number) {
    std::fill(data->varianttimes[s].begin(), data->varianttimes[s].end(), 0.0f);
    std::fill(data->operatorloads[s].begin(), data->operatorloads[s].end(), 0.0);
    data->pertholder[s] = tavunone;
  }
}

bool tavuinfo::injectable() { return true; }

void tavuinfo::updateattributes()
{
  // In this mode attributemask keeps its old value, which does no harm to attributesallow(), as it
  // accepts everything then without reading the mask.
  if (positionmode == 0)
    return;
  const uint16_t s = station();
  // This mask is a union, unlike the intersection in stationmasks: it starts from the
  // workstation's kind bits and gains the bits of each operation on the station.
  attributemask = s != tavunone ? wsattribmask[s] & kindbits : 0;
  uint16_t count = 0;
  const uint16_t* ops = operations(count);
  for (uint16_t i = 0; i < count; ++i)
    attributemask |= opattribmask[ops[i]];
}

bool tavuinfo::attributesallow(uint16_t object)
{
  return positionmode == 0 || attributesmeet(attributemask & opattribmask[object]);
}

// Accepts every exchange, whatever the arguments.
bool tavuinfo::checkexchange(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, const uint16_t*, uint16_t)
{
  return true;
}

uint8_t tavuinfo::stationkind(uint16_t object)
{
  const uint16_t s = station();
  // The kind in the line's organisation file wins when it is 0, 1 or 2; any other value, or a
  // station not listed there, leaves the choice to the base class.
  if (s != tavunone && orgfile != nullptr && orgfile->workstations != nullptr && s < orgfile->workstations->count &&
      orgfile->workstations->kinds[s] <= 2)
    return orgfile->workstations->kinds[s];
  return mplbinfo::stationkind(object);
}

bool tavuinfo::kindcompatible(uint16_t object)
{
  // The pool takes any operation; a group off the line's stations none.
  if (entry == nullptr || ispool())
    return true;
  const uint16_t s = station();
  if (s == tavunone)
    return false;
  // Enough operators in PERT mode, the zoning, and attributes that meet.
  if (pertengaged != 0 && wsoperators[s] < opoperators[object])
    return false;
  if (!zoningallows(object, s))
    return false;
  // The station's mask is the intersection so far, so the operation is tested against what the
  // operations there have in common, not against each one in turn.
  return attributesmeet(stationmask() & opattribmask[object]);
}

float tavuinfo::varianttime(int32_t v)
{
  if (v < 0)
    return 0.0f;
  const uint16_t s = station();
  // A station with several operators gets its variant time from the timing in data, with no
  // operation added or removed; the others use the base class's calculation.
  if (data != nullptr && s != tavunone && wsoperators[s] > 1)
    return static_cast<float>(data->stationtime(*this, v, {}, {}).time);
  return mplbinfo::varianttime(v);
}

float tavuinfo::stationtime()
{
  // A valid cache, else without PERT the multi-product station time.
  if (timevalid != 0)
    return cachedtime;
  if (pertengaged == 0 || data == nullptr)
    return mplbinfo::stationtime();
  // With base work costed, the load of the station's base-work operations.
  if (basetotalcosted != 0) {
    // The load weights each duration by its operators, so 2 operators for 30 count as 60.
    // Durations come from the owner where there is one, else from the global table.
    const mplbindi* x = owner();
    uint16_t count = 0;
    const uint16_t* ops = operations(count);
    double load = 0.0;
    for (uint16_t i = 0; i < count; ++i)
      if (optionalwork[ops[i]] >= 1)
        load += opoperators[ops[i]] * (x != nullptr ? x->durations[ops[i]] : opoperduration[ops[i]]);
    optionalload = static_cast<float>(load);
  }
  // The cache holds only once a timing has finished.
  if (secondvalid == 0 && data->stationtime(*this, -1, {}, {}).stopped)
    return 0.0f;
  // A stopped timing has returned 0 above without setting timevalid, so that 0 is never cached and
  // the next call tries again. With secondvalid already set, the stored result is taken without a
  // new timing.
  cachedtime = secondcache;
  timevalid = 1;
  return cachedtime;
}

double tavuinfo::relativeload(double time)
{
  // In PERT mode the time passed in is ignored and the station's own timing is used.
  return tavuratio(pertengaged != 0 ? stationtime() : time, idealtime());
}

float tavuinfo::stationcycle() { return static_cast<float>(idealtime() * 0.01); }

float tavuinfo::stationlead(int32_t) { return stationtime() * 0.01f; }

// Decides whether this station may receive the operation from the source. The two time outputs are
// written only when the PERT test accepts; the plain test leaves them untouched.
bool tavuinfo::timefits(uint16_t object, int32_t, int32_t* sourcetime, int32_t* receivingtime, mplbinfo* source)
{
  // No move on a stop, of a drift member, of a fixed operation or of the
  // source station's only operation.
  auto* b = exactcast<tavuinfo>(source);
  if (b == nullptr || stopasked() || object >= mplbdata.nops || driftrole[object] != 0)
    return false;
  uint16_t count = 0;
  // Called for the count alone; the returned list is not needed.
  b->operations(count);
  if (count <= 1)
    return false;
  // A table of fixed stations held by data takes precedence over the global one.
  const uint16_t* fixed = data != nullptr && data->fixedstations != nullptr ? data->fixedstations : opfixedws;
  if (fixed[object] != tavunone)
    return false;
  // Without PERT the plain cost test, else the PERT timing of both stations.
  if (pertengaged == 0)
    return plainfits(object, *b);
  if (data == nullptr || b->data == nullptr)
    return false;
  return pertfits(object, *b, sourcetime, receivingtime);
}

// Compares a cost before and after the move: squared relative deviations from the ideal times,
// blended by peaktimeweight with a second term for base work or peaks. With both ideals at 100,
// times of 80 and 120 cost 0.04 + 0.04 = 0.08; moving a share of 20 brings the balance cost to 0.
bool tavuinfo::plainfits(uint16_t object, tavuinfo& source)
{
  tavuinfo& a = *this;
  tavuinfo& b = source;
  const double ta = a.stationtime();
  const double tb = b.stationtime();
  // The operation's share of each station's time, as the station time
  // itself counts it.
  const double ta2 = ta + a.weightedoptime(object);
  const double tb2 = tb - b.weightedoptime(object);
  const double ia = a.idealtime();
  const double ib = b.idealtime();
  const double w = peaktimeweight;

  double before = squared(tavuratio(ta - ia, ia)) + squared(tavuratio(tb - ib, ib));
  double after = squared(tavuratio(ta2 - ia, ia)) + squared(tavuratio(tb2 - ib, ib));
  double peaksbefore = 0.0;
  double peaksafter = 0.0;
  if (basetotalcosted != 0) {
    // For an operation with another value here both peak terms stay 0, and the balance alone
    // decides.
    if (optionalwork[object] == 1) {
      const mplbindi* x = owner();
      const double work = opoperators[object] * (x != nullptr ? x->durations[object] : opoperduration[object]);
      // The base-work target of a station is its ideal time scaled by baseworkshare.
      const double sa = ia * baseworkshare;
      const double sb = ib * baseworkshare;
      peaksbefore = squared(tavuratio(a.optionalload - sa, sa)) + squared(tavuratio(b.optionalload - sb, sb));
      peaksafter = squared(tavuratio(a.optionalload + work - sa, sa)) + squared(tavuratio(b.optionalload - work - sb, sb));
    }
  } else {
    const bool variants = mplbdata.variants->nvariants > 0;
    // Without variants the station time itself serves as the peak, both before and after the move.
    const double pa = variants ? a.maxvarianttime : ta;
    const double pb = variants ? b.maxvarianttime : tb;
    double pa2 = ta2, pb2 = tb2;
    peaksbefore = squared(excess(pa, a.peaklimit())) + squared(excess(pb, b.peaklimit()));
    if (variants) {
      // The peaks after the move only add to its side of the test (a sum
      // of squares, with a weight of at least 0): a move whose balance
      // alone costs as much as both stations before is refused without
      // summing its variants, which is most of this test. A station of an
      // undecided kind settles its kind with a draw in those sums, so it
      // always makes them.
      if (w >= 0.0 && a.kind <= 2 && b.kind <= 2 && (1.0 - w) * after >= (1.0 - w) * before + w * peaksbefore)
        return false;
      // Each call takes the operation to add and the one to remove, with noop for none: the
      // receiving station gains the operation and the source loses it.
      pa2 = a.Max_time_variante_with(object, noop);
      pb2 = b.Max_time_variante_with(noop, object);
    }
    peaksafter = squared(excess(pa2, a.peaklimit())) + squared(excess(pb2, b.peaklimit()));
  }
  // The comparison is strict, so a move that changes nothing in the cost is refused. A weight of 0
  // leaves only the balance, a weight of 1 only the second term.
  return (1.0 - w) * after + w * peaksafter < (1.0 - w) * before + w * peaksbefore;
}

bool tavuinfo::pertfits(uint16_t object, tavuinfo& source, int32_t* sourcetime, int32_t* receivingtime)
{
  tavuinfo& b = source;
  const double ta = stationtime();
  const double tb = b.stationtime();
  const double ia = idealtime();
  const double ib = b.idealtime();
  const double ca = cycletime();
  const double cb = b.cycletime();
  const double ra = tavuratio(ta, ia);
  const double rb = tavuratio(tb, ib);
  const uint16_t moved[1] = {object};

  stationtiming a2;
  bool timed = false;
  // When the receiving station is already the more loaded one relative to its ideal, it is timed
  // first for an early refusal: the move fails if its time both grows and passes the cycle time.
  // With a cycle of 100, going from 90 to 105 is refused, while going from 110 to 108 goes on.
  if (ra > rb) {
    a2 = data->stationtime(*this, -1, moved, {});
    if (a2.stopped || (a2.time > ta && a2.time > ca))
      return false;
    // Keeps the receiving station from being timed a second time below.
    timed = true;
  }
  if (!timed && (a2 = data->stationtime(*this, -1, moved, {})).stopped)
    return false;
  // The source is timed without the operation, and only once the receiving station has passed, so
  // an early refusal saves this timing.
  const stationtiming b2 = b.data->stationtime(b, -1, {}, moved);
  if (b2.stopped)
    return false;

  // Both pairs list the receiving station first and the source second, matching the order of the
  // call below. Ideal and cycle times are the same before and after, since the move changes only
  // the load.
  const movestation before[2] = {{ta, ia, ca, peakexcess, operatorload}, {tb, ib, cb, b.peakexcess, b.operatorload}};
  const movestation after[2] = {{a2.time, ia, ca, a2.peakexcess, a2.operatorload},
                                {b2.time, ib, cb, b2.peakexcess, b2.operatorload}};
  const bool accept = pertmoveaccepted(before[0], before[1], after[0], after[1], peaktimeweight);
  // The new times are handed back only for an accepted move, and either pointer may be null when
  // the caller does not want them.
  if (accept) {
    if (sourcetime != nullptr)
      *sourcetime = truncated(b2.time);
    if (receivingtime != nullptr)
      *receivingtime = truncated(a2.time);
  }
  return accept;
}

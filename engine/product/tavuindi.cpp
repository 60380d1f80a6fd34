// The product solution: its tables, preparation, copies, thread binding
// and initialisation.
#include "engine/product/tavuindi.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/generalsync.h"
#include "engine/framework/globals.h"
#include "engine/framework/groupinstance.h"
#include "engine/framework/population.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/hardrules.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"
#include "engine/product/tavuthdata.h"

namespace {

constexpr uint32_t initattempts = 100;
constexpr uint32_t stylereceived = 0x1FF0000;

// Clears a flag when the scope ends, on every return.
class flagscope {
public:
  explicit flagscope(uint8_t& flag) : flag_(flag) { flag_ = 1; }
  ~flagscope() { flag_ = 0; }
  flagscope(const flagscope&) = delete;
  flagscope& operator=(const flagscope&) = delete;

private:
  uint8_t& flag_;
};

} // namespace

tavuindi::tavuindi()
{
  objsize = sizeof(tavuindi);
  if (dynamic_cast<tavufitness*>(fitness) == nullptr) {
    fitness->destroy();
    fitness = new tavufitness;
  }
}

tavufitness& tavuindi::cost() const { return *static_cast<tavufitness*>(fitness); }

tavuinfo* tavuindi::stationinfo(uint16_t number) const { return static_cast<tavuinfo*>(groups[number].info()); }

bool tavuindi::finishedmember(const individual* m)
{
  return m != nullptr && m->initialised.load() != 0 && m->busy.load() == 0;
}

individual* tavuindi::create() { return new (std::nothrow) tavuindi; }

void tavuindi::copydata(individual* source)
{
  // The station information copies its schedules into an empty buffer.
  if (groups != nullptr)
    stationdata.empty(*this);
  auto* from = dynamic_cast<tavuindi*>(source);
  if (from != nullptr && from != this) {
    std::copy_n(from->oporder.begin(), std::min(oporder.size(), from->oporder.size()), oporder.begin());
    std::copy_n(from->stationdata.stationmasks, MAXNBWS, stationdata.stationmasks);
    meanratio = from->meanratio;
    hardplaced = from->hardplaced;
  }
  mplbindi::copydata(source);
}

uint32_t tavuindi::nbrworkindis() { return individual::nbrworkindis() + 1; }

void tavuindi::emptygroups()
{
  if (groups == nullptr)
    return;
  unassignall();
  stationdata.empty(*this);
}

void tavuindi::resetfixed()
{
  for (uint16_t op = 0; op < fixedstation.size(); ++op)
    fixedstation[op] = opfixedws[op];
  std::copy_n(wsholdsfixed, MAXNBWS, stationhasfixed);
}

void tavuindi::clearindi()
{
  emptygroups();
  resetfixed();
}

void tavuindi::reinsert()
{
  clearindi();
  std::fill_n(stationkept, MAXNBWS, 0);
  placeoperations(nullptr, nullptr, false, nullptr);
}

bool tavuindi::initialize(int32_t member)
{
  // No nested initialisation: the flag stays set until this returns.
  if (initbusy != 0)
    return false;
  flagscope busy(initbusy);
  if (groups == nullptr)
    return false;
  const uint16_t W = nbrws;

  // A line whose hard rules no assignment meets has no member; the first
  // one says why.
  if (!linebreach.empty()) {
    if (member == 0)
      showmsg(-1, "%s", linebreach.c_str());
    return false;
  }

  // A received solution, kept as the line asks.
  bool received = false;
  for (uint16_t op = 0; op < n && op < mplbdata.operations.size() && !received; ++op)
    received = mplbdata.operations[op].filestation < W;
  if (member == 0 && received && orgfile != nullptr && orgfile->IncludeSolution != 0) {
    txtwrite(stylereceived, "[rec].\n");
    clearindi();
    // A received station beyond the line's stations leaves its operation free.
    for (uint16_t op = 0; op < n && op < mplbdata.operations.size(); ++op)
      if (mplbdata.operations[op].filestation < W)
        fixedstation[op] = static_cast<uint16_t>(mplbdata.operations[op].filestation);
    bool placed = placeoperations(nullptr, nullptr, false, nullptr);
    hardplaced = 0;
    // A received solution that the decoder does not place goes in as it
    // is when it gives every operation a station and keeps every hard rule.
    if (!placed) {
      std::vector<uint16_t> stations(n, tavunone);
      for (uint16_t op = 0; op < n && op < mplbdata.operations.size(); ++op)
        if (mplbdata.operations[op].filestation < W)
          stations[op] = static_cast<uint16_t>(mplbdata.operations[op].filestation);
      const std::string broken = hardruleviolation(stations);
      if (broken.empty())
        placed = commit(toporder.data(), n, stations.data());
      else
        txtwrite(stylered, "The received solution is not taken: %s\n", broken.c_str());
      hardplaced = placed ? 1 : 0;
    }
    if (placed && pop != nullptr && pop->P < 2 && askyn(-1, "Improve the received solution?"))
      Localimprovement(1);
    if (placed) {
      hostcall(showgrwinsnowfunc)();
      return true;
    }
    // Otherwise member 0 starts as every other member does.
    clearindi();
  }

  // Placements until one uses every station; an attempt that leaves an
  // operation unassigned counts for none.
  if (member == 0)
    hostcall(showgrwinsnowfunc)();
  // The thread's last work individual is the decoder's backup (the jobs
  // work in the others).
  auto* work = dynamic_cast<tavuindi*>(getworkindi(nbrworkindis() - 1));
  if (work == this)
    work = nullptr;
  if (work != nullptr)
    work->clearindi();
  auto stationsof = [this] { return phantom().count == 0 ? k : static_cast<uint16_t>(0); };
  uint16_t best = 0;
  const uint32_t attempts = member < 0 && hardplaced != 0 ? 0 : initattempts;
  for (uint32_t attempt = 0; attempt < attempts; ++attempt) {
    if (abortraised())
      return false;
    reinsert();
    if (k < W)
      fillemptystations(nullptr);
    const uint16_t stations = stationsof();
    if (stations > best) {
      best = stations;
      if (stations >= W)
        break;
      if (work != nullptr)
        work->copygrouping(this);
    }
  }
  if (abortraised())
    return false;

  // The best attempt; when no placement gave stations, a placement by the
  // line's hard rules alone. Then the local improvement, undone when it
  // loses stations; with no station at all, a mutated copy of a random
  // member.
  if (stationsof() < best && work != nullptr)
    copygrouping(work);
  hardplaced = 0;
  if (stationsof() == 0) {
    clearindi();
    hardplaced = placebyhardrules() ? 1 : 0;
  }
  if (stationsof() > 0) {
    if (work != nullptr)
      work->copygrouping(this);
    Localimprovement(1);
    if (work != nullptr && stationsof() < work->k)
      copygrouping(work);
  } else {
    clearindi();
    if (copyrandommember())
      mutate();
    if (stationsof() == 0 && !copyrandommember())
      clearindi();
    if (stationsof() == 0)
      return false;
  }
  // The solution has its stations.
  return true;
}

bool tavuindi::copyrandommember()
{
  if (pop == nullptr || pop->ranking == nullptr || pop->indis == nullptr || pop->P == 0)
    return false;
  // A private copy: the ranking belongs to the master.
  std::vector<uint32_t> ranks(pop->ranking, pop->ranking + pop->P);
  const uint32_t half = pop->P / 2;
  for (uint32_t i = 0; i < half; ++i)
    std::swap(ranks[i], ranks[i + drawbelow(half - i)]);
  for (uint32_t r : ranks) {
    if (r >= pop->P)
      continue;
    auto* m = dynamic_cast<tavuindi*>(pop->indis[r]);
    // A member at work or not built yet may be changing.
    if (m == this || !finishedmember(m))
      continue;
    syncscope guard(m->lock);
    if (m->k != nbrws || m->groups == nullptr)
      continue;
    copygrouping(m);
    return true;
  }
  return false;
}

void tavuindi::initialbestfound()
{
  showstatus(-1);
  hostcall(graphrequestfunc)(this, 0, 0);
}

void tavuindi::setlastop(int32_t code)
{
  if (code != opbound && code != opparent && k == 0 && !abortraised() && copyrandommember()) {
    mutate();
    if (k == 0)
      copyrandommember();
  }
  individual::setlastop(code);
  if (code != 0 && grouporder != nullptr)
    updategrouporder();
}

bool tavuindi::prepare(instance* target)
{
  // The decoding tables, for the instance's operations.
  auto* problem = dynamic_cast<groupinstance*>(target);
  const uint32_t count = problem != nullptr ? problem->NBROBJ : 0;
  try {
    oporder.assign(count, 0);
    fixedstation.assign(count, tavunone);
    toporder.assign(count, 0);
    topoposition.assign(count, 0);
  } catch (const std::bad_alloc&) {
    oporder.clear();
    fixedstation.clear();
    toporder.clear();
    topoposition.clear();
    return false;
  }
  std::fill_n(stationkept, MAXNBWS, 0);
  std::fill_n(stationhasfixed, MAXNBWS, 0);
  // The multi-product layer's own preparation.
  if (!mplbindi::prepare(target))
    return false;
  // The PERT arrays belong to the set-up to come.
  stationdata.varianttimes.clear();
  stationdata.operatorloads.clear();
  stationdata.pertholder.clear();
  return true;
}

bool tavuindi::Postprepare(instance* target)
{
  if (!mplbindi::Postprepare(target))
    return false;
  // The station data for the line as set up.
  if (!stationdata.prepare(*this))
    return false;
  stationdata.fixedstations = fixedstation.data();
  resetfixed();
  ordertopologically();
  // Every operation's duration as the line gives it.
  for (uint16_t op = 0; op < n; ++op)
    durations[op] = opoperduration[op];
  const bool logs = this == templateindi;
  // All the work: the stations' times as the line gives them.
  if (workmode == 0) {
    std::copy_n(wsidealtime, MAXNBWS, idealtimes);
    std::copy_n(wscycletime, MAXNBWS, cycletimes);
    std::copy_n(wspeaklimit, MAXNBWS, peaklimits);
    if (logs) {
      double total = 0.0;
      for (uint16_t op = 0; op < n; ++op)
        total += opoperators[op] * durations[op];
      txtwrite(0, "Tot op durations %.2f\n", total);
    }
    return true;
  }
  // Base work or optional work alone: the stations' times shrink to
  // the share of the work kept.
  double kept = 0.0;
  double other = 0.0;
  for (uint16_t op = 0; op < n; ++op) {
    const double work = opoperators[op] * durations[op];
    if (optionalwork[op] == workmode) {
      kept += work;
    } else {
      other += work;
      durations[op] = 0.0;
    }
  }
  const double share = kept + other > 0.0 ? kept / (kept + other) : 0.0;
  for (uint32_t s = 0; s < MAXNBWS; ++s) {
    idealtimes[s] = wsidealtime[s] * share;
    cycletimes[s] = wscycletime[s] * share;
    peaklimits[s] = wspeaklimit[s] * share;
  }
  if (logs) {
    txtwrite(0, workmode > 0 ? "Handling base work only.\n" : "Handling optional work only.\n");
    txtwrite(0, "Tot op durations %.2f\n", kept);
    txtwrite(0, "Ws cycle / maxcycle / maxpeak:\n");
    for (uint16_t s = 0; s < nbrws; ++s)
      txtwrite(0, "%.2f / %.2f / %.2f\n", idealtimes[s], cycletimes[s], peaklimits[s]);
  }
  return true;
}

void tavuindi::ordertopologically()
{
  // Kahn's order over the successor lists; operations on a cycle (the
  // line's load refuses them) follow in number order.
  std::vector<uint16_t> remaining(n);
  std::vector<uint8_t> taken(n, 0);
  uint32_t head = 0, tail = 0;
  for (uint16_t op = 0; op < n; ++op) {
    remaining[op] = predlist[op].count;
    if (remaining[op] == 0)
      toporder[tail++] = op;
  }
  for (; head < tail; ++head) {
    const uint16_t op = toporder[head];
    taken[op] = 1;
    const precedence& succs = succlist[op];
    for (uint16_t e = 0; e < succs.count; ++e) {
      const uint16_t s = succs.numbers[e];
      if (s < n && remaining[s] > 0 && --remaining[s] == 0)
        toporder[tail++] = s;
    }
  }
  for (uint16_t op = 0; op < n && tail < n; ++op)
    if (taken[op] == 0 && remaining[op] != 0)
      toporder[tail++] = op;
  // The bounds' distance step may walk the order once, backwards, when
  // every kept distance leads forward in it.
  for (uint32_t at = 0; at < tail; ++at)
    topoposition[toporder[at]] = static_cast<uint16_t>(at);
  keptforward = tail == n && forwarddistance.haskept() && forwarddistance.size() == n;
  for (uint16_t op = 0; op < n && keptforward; ++op)
    for (uint16_t a : forwarddistance.kept(op))
      keptforward = keptforward && a < n && topoposition[a] > topoposition[op];
}

void tavuindi::bindthreaddata(threaddatatype* record)
{
  mplbindi::bindthreaddata(record);
  // The product instance makes product records only.
  auto* product = record->scratchsize != 0 ? static_cast<tavuthdatatype*>(record) : nullptr;
  orderarrays = product != nullptr ? product->oporder : nullptr;
  heurarrays = product != nullptr ? product->earliestheur : nullptr;
  stdopers = product != nullptr ? product->stdopers : nullptr;
  stationdata.bind(record);
}

void tavuindi::sharethreaddata(individual* other)
{
  mplbindi::sharethreaddata(other);
  auto* y = dynamic_cast<tavuindi*>(other);
  orderarrays = y != nullptr ? y->orderarrays : nullptr;
  heurarrays = y != nullptr ? y->heurarrays : nullptr;
  stdopers = y != nullptr ? y->stdopers : nullptr;
  if (y != nullptr)
    stationdata.share(y->stationdata);
}

bool tavuindi::wsassign(int32_t* table)
{
  // The places along the line: the stations in use by station number.
  bool all = true;
  for (uint16_t p = 0; p < k; ++p) {
    const uint16_t s = stationinfo(grouplist[p].number)->stationnumber;
    int32_t place = 0;
    for (uint16_t q = 0; q < k && s < nbrws; ++q)
      place += stationinfo(grouplist[q].number)->stationnumber < s ? 1 : 0;
    table[p] = s < nbrws ? place : -1;
    all = all && s < nbrws;
  }
  return all;
}

bool tavuindi::maymergestations() { return false; }

void tavuindi::copygrouping(individual* other) { copyindi(other); }

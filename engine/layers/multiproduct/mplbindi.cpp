// The multi-product solution: score, start, mutation, repair, station
// order and the publication of a solution.
#include "engine/layers/multiproduct/mplbindi.h"

#include <algorithm>
#include <vector>

#include "engine/api/channels.h"
#include "engine/api/hostmenu.h"
#include "engine/api/runflags.h"
#include "engine/framework/classcast.h"
#include "engine/framework/fitness.h"
#include "engine/layers/linebalancing/cyclescratch.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbthdata.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"

namespace {

constexpr uint32_t styleinformation = 127;

} // namespace

mplbindi::mplbindi()
{
  // The base constructor has already run, so this leaves `objsize` at the size of this class and
  // not of the one it derives from.
  objsize = sizeof(mplbindi);
  grouporderflag = 1;
}

individual* mplbindi::create() { return new mplbindi; }

void mplbindi::destroy() { delete this; }

// Takes a group number, not a position: callers walking positions 0 to k - 1 translate through
// `grouplist[p].number` first. The cast is unchecked, so every group of this solution must carry
// an `mplbinfo`.
mplbinfo* mplbindi::infoof(uint16_t number) const { return static_cast<mplbinfo*>(groups[number].info()); }

// Squaring the load makes an uneven line score higher than an even one with the same total. With a
// cycle time of 60, stations of 60 and 30 give (1 + 0.25) / 2 = 0.625, while two stations of 45
// give 0.5625.
FITTYPE* mplbindi::evaluate()
{
  double sum = 0.0;
  const double cycle = mplbdata.cycletime;
  for (uint16_t p = 0; p < k; ++p) {
    // A cycle time of zero or less counts every station as unloaded, which avoids the division.
    double ratio = cycle > 0.0 ? infoof(grouplist[p].number)->stationtime() / cycle : 0.0;
    sum += ratio * ratio;
  }
  static_cast<Dfitness*>(fitness)->value = k != 0 ? sum / k : 0.0;
  chartfigure1 = 0.0f;
  chartfigure2 = 0.0f;
  return fitness;
}

void mplbindi::copydata(individual* source)
{
  lbindi::copydata(source);
  auto* from = samecast(this, source);
  if (from == nullptr || from == this)
    return;
  // The base copy has run by now. Only entries that exist in both solutions are taken over, so
  // anything past the smaller count keeps its old value.
  std::copy_n(from->stationorder, std::min<uint16_t>(n, from->n), stationorder);
  chartfigure1 = from->chartfigure1;
  chartfigure2 = from->chartfigure2;
}

bool mplbindi::checkline()
{
  // The trial placement: every operation in number order into the
  // current station when it takes it, else into a new one.
  unassignall();
  invalidatelevels();
  if (n == 0 || groups == nullptr)
    return true;
  // The entry at position k lies just past the stations in use, so inserting into its group opens
  // a new station. `groupof` then tells which group that was.
  groups[grouplist[k].number].insertobject(0);
  uint16_t current = groupof[0];
  for (uint16_t o = 1; o < n; ++o) {
    beforefindgroup(o);
    // Only the latest station is tried. Once an operation has been refused and has opened a new
    // station, the earlier ones are not revisited, even if they have time left.
    if (infoof(current)->canput(o)) {
      groups[current].insertobject(o);
    } else {
      groups[grouplist[k].number].insertobject(o);
      current = groupof[o];
    }
  }
  markchanged(255);
  peekfitness();
  // The trial placement is dissolved again; the verdict below rests on the precedences alone, not
  // on how the operations fitted.
  unassignall();

  // The operations alone: a node left by the peeling is on or behind a
  // cycle of the line's precedences.
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  uint16_t left = cyclenodes(scratch.peeled.data());
  if (left != 0) {
    showmsg(-1, "There are %u objects in cycle(s).", left);
    return false;
  }
  txtwrite(0x7F00, "No cycles found in the instance.\n");
  clearindi();
  return true;
}

bool mplbindi::initialize(int32_t member)
{
  // The check belongs to the line and not to the member, so member 0 makes it once for all.
  // `strongmutate` passes -1 and therefore skips it. On failure no start solution is built.
  if (member == 0 && !checkline())
    return false;
  lbindi::initialize(member);
  Localimprovement(1);
  return true;
}

bool mplbindi::stopcondition() { return false; }

void mplbindi::mutate()
{
  if (stopasked())
    return;
  claimthreaddata();
  // A solution without stations has none to empty: it is refilled.
  if (k > 0)
    groupat(static_cast<uint16_t>(drawbelow(k))).emptygroup();
  // A stop noticed here returns before the refill, with the operations of the emptied station
  // still unassigned.
  if (stopasked())
    return;
  reinsert();
  if (stopasked())
    return;
  Localimprovement(1);
}

void mplbindi::strongmutate() { initialize(-1); }

void mplbindi::printgroups()
{
  for (uint16_t p = 0; p < k; ++p) {
    const mplbinfo* info = infoof(grouplist[p].number);
    txtwrite(stylebold, "(%d,%d)  ", info->stationnumber, info->kind);
    const group& g = groupat(p);
    // A station's operations form one contiguous run of `objects`: `count` entries from `first`.
    for (uint16_t j = 0; j < g.count; ++j)
      txtwrite(0x7F00, "%d  ", objects[g.first + j]);
    txtwrite(0, "\n");
  }
}

void mplbindi::showstatus(int32_t status) { individual::showstatus(status); }

bool mplbindi::grshowwinsatstart() { return false; }

int32_t mplbindi::grmouseup(int32_t, int32_t, int32_t) { return 0; }

bool mplbindi::Postprepare(instance* target)
{
  // A station picked in the chart of another line is none of this one.
  selectedstation = -1;
  // Bounded by both the operation count and the table, so a shorter table leaves the remaining
  // durations as they were.
  for (uint32_t o = 0; o < n && o < mplbdata.operations.size(); ++o)
    durations[o] = mplbdata.operations[o].averagetime;
  return lbindi::Postprepare(target);
}

int32_t mplbindi::calluserfunc()
{
  char** menu = newmenu("MPLB", "Multi-Product Assembly Line balancing..");
  if (menu == nullptr)
    return 0;
  addmenuitems(menu, {"User Function", "Information", "Quit"});
  if (showmenu(menu) == 0) {
    static const char* const rule = "|------------------------------------------| \n";
    txtwrite(styleinformation, "\n");
    txtwrite(styleinformation, "THE VARIANT LINE BALANCING INFORMATION %.3f", 1.04);
    txtwrite(styleinformation, "\n");
    for (const char* line : {rule, rule, "|    THE VARIANT LINE BALANCING IS PROBLEM | \n",
                             "|    OF THE OPTIMISATION OF LINE, WITH     | \n",
                             "|    MULTIPLE PRODUCTS.                    | \n",
                             "|    THE AIM IS THE ASSEMLY LINE BALANCING | \n",
                             "|    WITH MINIMUM NUMBER OF WORK STATIONS. | \n", rule, rule})
      txtwrite(styleinformation, "%s", line);
  }
  freemenu(menu);
  return 0;
}

void mplbindi::bindthreaddata(threaddatatype* record)
{
  lbindi::bindthreaddata(record);
  // The downcast is made only for a record with a scratch size. Otherwise the pointer is reset to
  // null, so that no arrays of an earlier binding stay in use.
  slidearrays = record->scratchsize != 0 ? static_cast<mplbthdatatype*>(record)->slidearrays : nullptr;
}

void mplbindi::sharethreaddata(individual* other)
{
  lbindi::sharethreaddata(other);
  auto* y = dynamic_cast<mplbindi*>(other);
  slidearrays = y != nullptr ? y->slidearrays : nullptr;
}

void mplbindi::afterinject(groupoide*, groupoide*)
{
  emptycyclestations(true);
  reinsert();
  Localimprovement(1);
}

bool mplbindi::wsassign(int32_t* table)
{
  bool all = lbindi::wsassign(table);
  // `table` is indexed by station position while the information is found by group number. A
  // negative entry means no number was given, and that station keeps its previous one.
  for (uint16_t p = 0; p < k; ++p)
    if (table[p] >= 0)
      infoof(grouplist[p].number)->stationnumber = static_cast<uint16_t>(table[p]);
  return all;
}

bool mplbindi::opallowedonws(uint16_t, uint16_t) { return true; }

bool mplbindi::maymergestations() { return true; }

// The comparison is strict and against the cycle time as a whole number: with 60, a time of 59
// passes and 60 does not.
bool mplbindi::mayreplace(int32_t time) { return time < static_cast<int64_t>(mplbdata.cycletime); }

bool mplbindi::precedesinslide(bool flag, int32_t a, int32_t b) { return flag ? a < b : b < a; }

// Each round scans the operations in number order and takes the first station whose predecessors
// are all settled, so ties go to the station holding the lowest operation number. If operation 0
// on station 4 needs operation 2 on station 7, the first round rejects 4 and takes 7, and the
// second takes 4.
void mplbindi::orderstations()
{
  if (groups == nullptr)
    return;
  std::vector<uint8_t> numbered(G + 1u, 0);
  // Holds the last round, counted from 1, in which a station was tested. A station with many
  // operations is thus tested once a round, and nothing has to be cleared between rounds.
  std::vector<uint32_t> checked(G + 1u, 0);
  uint16_t placed = 0;
  for (uint16_t round = 0; round < k; ++round) {
    uint16_t found = nogroup;
    for (uint16_t o = 0; o < n && found == nogroup; ++o) {
      uint16_t g = groupof[o];
      if (g == G || numbered[g] != 0 || checked[g] == round + 1u)
        continue;
      checked[g] = round + 1u;
      const group& station = groups[g];
      bool free = true;
      for (uint16_t j = 0; j < station.count && free; ++j) {
        const precedence& preds = predlist[objects[station.first + j]];
        for (uint16_t e = 0; e < preds.count && free; ++e) {
          uint16_t before = groupof[preds.numbers[e]];
          // A predecessor does not hold the station back when it is unassigned (group G), on this
          // same station, or on a station already placed.
          free = before == G || before == g || numbered[before] != 0;
        }
      }
      if (free)
        found = g;
    }
    if (found == nogroup)
      break;
    numbered[found] = 1;
    stationorder[placed++] = found;
  }
  // Stations that cannot be ordered (a cycle between stations) follow in
  // group order, so that no station loses its operations.
  for (uint16_t p = 0; p < k; ++p)
    if (numbered[grouplist[p].number] == 0)
      stationorder[placed++] = grouplist[p].number;
}

float mplbindi::opvarianttime(uint16_t object, int32_t v)
{
  const operation& op = mplbdata.operations[object];
  if (!op.invariant(v))
    return 0.0f;
  float sum = 0.0f;
  for (int32_t time : op.times)
    sum += static_cast<float>(time);
  return sum;
}

uint16_t mplbindi::resolveop(int32_t row)
{
  for (const operation& op : mplbdata.operations)
    if (op.row == static_cast<uint32_t>(row))
      return op.index;
  // The row is checked against the line file before it is used as an index. A negative link means
  // there is nothing to look up.
  if (orgfile != nullptr && row >= 0 && row < orgfile->nops) {
    const int32_t link = orgfile->ops[static_cast<size_t>(row)].link;
    if (link >= 0)
      for (const operation& op : mplbdata.operations)
        if (op.link == static_cast<uint32_t>(link))
          return op.index;
  }
  txtwrite(styleboldred, "Error of resolving number op %d.\n", row);
  return noop;
}

// An operation taken early in a pass already counts for those after it in the same pass. With a
// before b before c and the list c, a, b, the first pass takes a and b, the second c. The result
// is built apart and copied back, because `list` is still being read.
void mplbindi::orderstationops(uint16_t* list, uint16_t count)
{
  auto* problem = dynamic_cast<mplbinstance*>(inst);
  std::vector<uint16_t> spare;
  uint16_t* result = nullptr;
  if (problem != nullptr && problem->stationorderwork.size() >= count) {
    result = problem->stationorderwork.data();
  } else {
    spare.resize(count);
    result = spare.data();
  }
  auto solver = [](uint16_t j) { return j < mplbdata.solverindex.size() ? mplbdata.solverindex[j] : noop; };
  std::vector<uint8_t> taken(count, 0);
  uint16_t done = 0;
  while (done < count) {
    bool progress = false;
    for (uint16_t i = 0; i < count; ++i) {
      if (taken[i] != 0)
        continue;
      uint16_t s = solver(list[i]);
      bool ready = true;
      // A run-time operation without a solver operation has no known predecessors and is ready at
      // once.
      if (s != noop)
        for (uint16_t e = 0; e < predlist[s].count && ready; ++e)
          for (uint16_t j = 0; j < count && ready; ++j)
            ready = taken[j] != 0 || solver(list[j]) != predlist[s].numbers[e];
      if (ready) {
        taken[i] = 1;
        result[done++] = list[i];
        progress = true;
      }
    }
    // Operations in a precedence cycle keep their order after the others.
    if (!progress)
      for (uint16_t i = 0; i < count; ++i)
        if (taken[i] == 0) {
          taken[i] = 1;
          result[done++] = list[i];
        }
  }
  std::copy_n(result, count, list);
}

void mplbindi::publishsolution(void* data)
{
  auto* model = static_cast<DataInOut*>(data);
  if (model == nullptr || groups == nullptr)
    return;
  const size_t lineops = mplbdata.solverindex.size();
  // Sizes are compared before the first write, so a refused model is left untouched.
  if (model->ops.size() != lineops || model->workstations.size() < k) {
    txtwrite(styleboldred, "The line model of %u operations cannot take a solution of %u operations.\n",
             static_cast<unsigned>(model->ops.size()), static_cast<unsigned>(lineops));
    return;
  }
  // The stations are put in their order along the line.
  orderstations();
  model->nworkstations = static_cast<int16_t>(k);
  std::vector<uint16_t> list;
  for (uint16_t s = 0; s < k; ++s) {
    // The station's run-time operations in precedence order.
    const uint16_t number = stationorder[s];
    const group& station = groups[number];
    mplbinfo* info = infoof(number);
    if (station.count > 1)
      info->stationtime();
    list.clear();
    for (uint16_t j = 0; j < station.count; ++j) {
      const operation& op = mplbdata.operations[objects[station.first + j]];
      // One solver operation may stand for several run-time ones. Its first merged operation
      // leads, followed by the others mapped to it in row order: with 5 in front and rows 2 and 5
      // mapped, the list gets 5, then 2. `merged` must not be empty.
      const uint16_t first = op.merged.front();
      list.push_back(first);
      for (size_t r = 0; r < lineops; ++r)
        if (r != first && mplbdata.solverindex[r] == op.index)
          list.push_back(static_cast<uint16_t>(r));
    }
    // Held to the room in the model's station, which keeps the ordering and every write below in
    // bounds. Entries past it are neither ordered nor written.
    const uint16_t length = static_cast<uint16_t>(std::min(list.size(), model->workstations[s].ops.size()));
    orderstationops(list.data(), length);
    workstation& ws = model->workstations[s];
    for (uint16_t pos = 0; pos < length; ++pos)
      model->ops[list[pos]].stationpos = pos;
    ws.nops = static_cast<int16_t>(length);
    std::copy_n(list.begin(), length, ws.ops.begin());

    // The station's kind, as decided when its first operation joined,
    // and its fixed mark.
    if (info->kind > 2)
      info->kind = info->resolvekind(info->kind);
    ws.kind = info->kind;
    ws.fixedmark = 0;
    // The first operation with a marking mode decides and ends the loop: a fixed one followed by a
    // per-variant one gives 2, the reverse order gives 1.
    for (uint16_t j = 0; j < station.count && ws.fixedmark == 0; ++j) {
      const uint8_t mode = mplbdata.operations[objects[station.first + j]].timemode;
      ws.fixedmark = mode == timespervariant ? 1 : mode == timesfixed ? 2 : 0;
    }
    // This is only logged; the station is published all the same.
    if (ws.fixedmark == 2 && station.count > 1)
      txtwrite(styleboldred, "fixed work station size = %d", station.count);

    // The kind of every operation on the station.
    for (uint16_t pos = 0; pos < length; ++pos) {
      const Operation& op = model->ops[list[pos]];
      const uint8_t own = op.kind;
      // A merged operation keeps its own kind, resolved through the station when above 2. For any
      // other, `opcolumn` combines its own kind with the station's, which is why `ws.kind` has to
      // be set earlier.
      ws.opkinds[pos] = op.merged != 0 ? (own > 2 ? info->resolvekind(own) : own) : opcolumn(own, ws.kind);
    }
  }
}

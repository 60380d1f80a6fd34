// The bin-packing solution: score, heuristics, mutations, prints.
#include "engine/layers/binpacking/bpindi.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/framework/fitness.h"
#include "engine/framework/groupinstance.h"
#include "engine/framework/population.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/binpacking/bpinfo.h"

namespace {

// Decreasing size, ties by decreasing object number.
int largestfirst(uint16_t a, uint16_t b)
{
  // Compared rather than subtracted, since the difference of two unsigned 32-bit sizes may not fit
  // an int.
  if (::objsize[a] != ::objsize[b])
    return ::objsize[a] > ::objsize[b] ? -1 : 1;
  // Two different objects thus never compare equal, so the sorted order does not depend on how the
  // pool was arranged before.
  return a > b ? -1 : 1;
}

// Every draw of a random group filled above half the capacity is one of at
// most this many per group in use; then any group will do.
constexpr uint32_t drawspergroup = 4;

// The result is either the stored name or the caller's buffer, so it must not outlive that buffer.
// Object 7 without a name becomes "Op007".
const char* nameof(uint32_t object, char* buffer, size_t size)
{
  if (objname[object] != nullptr)
    return objname[object];
  std::snprintf(buffer, size, "Op%03u", object);
  return buffer;
}

} // namespace

bpindi::bpindi()
{
  // Here objsize is the inherited member, which hides the global size table; the table is
  // therefore written ::objsize throughout this class.
  objsize = sizeof(bpindi);
  graphic = 1;
}

individual* bpindi::create() { return new bpindi; }

void bpindi::destroy() { delete this; }

bpinfo* bpindi::infoat(uint16_t position) const { return static_cast<bpinfo*>(grouplist[position].info); }

// The score is the mean of the squared fill ratios, which favours full groups beside emptier ones
// over evenly filled ones. Ratios 1.0 and 0.5 score (1 + 0.25) / 2 = 0.625, while 0.75 twice
// scores 0.5625. Without groups it is 0. The fitness object must be a Dfitness, as the cast is not
// checked.
FITTYPE* bpindi::evaluate()
{
  double sum = 0.0;
  for (uint16_t p = 0; p < k; ++p) {
    double ratio = static_cast<double>(infoat(p)->fill) / binsize;
    sum += ratio * ratio;
  }
  static_cast<Dfitness*>(fitness)->value = k != 0 ? sum / k : 0.0;
  return fitness;
}

void bpindi::copyindi(individual* source) { groupoide::copyindi(source); }

bool bpindi::exchangeindi(individual* other) { return tradegrouping(other, typeid(bpindi)); }

// Stops the run when findgroup has no usable answer, so callers can index groups with the result
// without a test of their own.
uint16_t bpindi::requiregroup(uint16_t object)
{
  uint16_t g = findgroup(object);
  if (g == nogroup || g >= G) {
    showmsg(-1, "Can't find a group for object %u.\n", object);
    fatalexit(-1);
  }
  return g;
}

void bpindi::reinsert()
{
  if (groups == nullptr)
    return;
  // The number of turns is fixed from the pool's size at the start, while each insertion takes
  // objects out of the pool. The empty test inside guards the random draw should the pool run out
  // early.
  for (uint16_t m = phantom().count; m > 0; --m) {
    group& pool = phantom();
    if (pool.count == 0)
      break;
    uint16_t o = objects[pool.first + drawbelow(pool.count)];
    groups[requiregroup(o)].insertobject(o);
  }
  markchanged(255);
}

uint16_t bpindi::placefirstfit(uint16_t object, bool lognonempty)
{
  beforefindgroup(object);
  // The fill test first: every layer's `canput` refuses a group the object
  // does not fit, so only the groups it fits ask the full test.
  uint64_t size = ::objsize[object];
  // Positions 0 to k - 1 are the groups in use, and grouplist translates a position into the
  // number that indexes groups. With binsize 10 and fills of 7 and 5, an object of size 4 passes
  // the first group (11) and goes into the second (9) if canput agrees. The 64-bit size keeps the
  // sum from wrapping.
  for (uint16_t p = 0; p < k; ++p)
    if (infoat(p)->fill + size <= binsize && grouplist[p].info->canput(object)) {
      uint16_t g = grouplist[p].number;
      groups[g].insertobject(object);
      return g;
    }
  // Position k holds the next unused group; when k has reached G there is none left to open.
  if (k >= G) {
    showmsg(-1, "Can't find a group for object %u.\n", object);
    fatalexit(-1);
  }
  uint16_t g = grouplist[k].number;
  if (lognonempty && infoat(k)->fill != 0)
    txtwrite(127, "Empty group %u filled.\n", g);
  groups[g].insertobject(object);
  return g;
}

void bpindi::ffdreinsert()
{
  if (groups == nullptr)
    return;
  if (phantom().count > 0) {
    // Large objects are placed while there is still room for them, and the small ones then fill
    // the gaps. The loop rereads the pool's start on every turn because an insertion changes the
    // pool.
    phantom().sortobjects(largestfirst);
    while (phantom().count > 0)
      placefirstfit(objects[phantom().first], false);
  }
  markchanged(255);
}

void bpindi::pairreinsert()
{
  if (groups == nullptr)
    return;
  group& pool = phantom();
  if (pool.count > 0)
    pool.sortobjects(largestfirst);
  while (pool.count > 1) {
    uint16_t remaining = pool.count;
    uint16_t a = static_cast<uint16_t>(drawbelow(remaining));
    uint16_t b = a;
    // Redrawing until the two differ needs at least two objects in the pool, which is why the last
    // one is placed outside the loop.
    while (b == a)
      b = static_cast<uint16_t>(drawbelow(remaining));
    uint16_t first = objects[pool.first + a];
    uint16_t second = objects[pool.first + b];
    // The larger of the two is placed and the other stays in the pool. The order is thus random
    // but leans towards large objects first; of equal sizes the first drawn goes.
    uint16_t larger = ::objsize[second] > ::objsize[first] ? second : first;
    placefirstfit(larger, true);
  }
  if (pool.count == 1)
    placefirstfit(objects[pool.first], true);
  markchanged(255);
}

bool bpindi::initialize(int32_t member)
{
  // Both ways of filling place only objects from the pool, so everything has to be unassigned
  // first. Member 0 gets the first-fit-decreasing solution, the others a random one.
  unassignall();
  if (member != 0) {
    reinsert();
    return true;
  }
  txtwrite(0, "\n");
  txtwrite(0, "Problem size: %u objects. Binsize %.2f.\n", n, unscaled(binsize));
  ffdreinsert();
  txtwrite(0xffff00, "FFD yields %6.4f (%u groups).\n", dvalue(getfitness()), k);
  if (inst != nullptr) {
    // An earlier bracket is cut off with the character before it, so repeated initializations do
    // not pile up suffixes. The new one reads, for example, " (FFD40/38/TH37)" for 40 groups, a
    // reference of 38 and a minimum of 37, and is shortened if the name has no room for it.
    char* bracket = std::strchr(inst->name, '(');
    if (bracket != nullptr)
      *(bracket > inst->name ? bracket - 1 : bracket) = '\0';
    size_t used = std::strlen(inst->name);
    std::snprintf(inst->name + used, sizeof inst->name - used, " (FFD%u/%u/TH%u)", k, optimumbins, minbins);
  }
  return true;
}

// minbins is the total size divided by the capacity, rounded up, so no packing within capacity can
// use fewer groups.
bool bpindi::stopcondition() { return k <= minbins; }

void bpindi::strongmutate()
{
  claimthreaddata();
  // Half the groups are emptied, rounded down and counted before the first one goes: 9 groups lose
  // 4, a single group stays.
  for (uint32_t i = k / 2u; i > 0; --i) {
    uint16_t g = randomgroup();
    if (g == nogroup)
      break;
    groups[g].emptygroup();
    if (static_cast<bpinfo*>(groups[g].info())->fill != 0)
      txtwrite(127, "Emptied group %u filled.\n", g);
  }
  pairreinsert();
}

void bpindi::workwrite(const char*) {}

void bpindi::printsummary(int32_t)
{
  fitness->print();
  // Both counts are made signed before the subtraction, so that fewer groups than the reference
  // print as a negative difference.
  txtwrite(0, " (%+d) %u,%u,%u/%u   ", static_cast<int>(k) - static_cast<int>(optimumbins), 0u, 0u, 0u, n / 3u);
}

void bpindi::printpopline(int32_t) { printsummary(0); }

void bpindi::printgroups()
{
  double full = binsize;
  for (uint16_t p = 0; p < k; ++p) {
    uint32_t fill = infoat(p)->fill;
    uint32_t style = 0xFFFF;
    // The order of the tests matters, as the first match sets the style. With binsize 1000, a fill
    // of 499 is below half, 950 to 999 counts as nearly full, and 1000 has a style of its own.
    // Fills from 500 to 949 keep the default.
    if (fill * 2.0 < full)
      style = 255;
    else if (fill > binsize)
      style = 0x200007F;
    else if (fill >= 0.95 * full)
      style = fill == binsize ? 0xFF00 : 0;
    txtwrite(style, "%.*f ", sizedecimals, unscaled(fill));
    if (fill * 2.0 < full) {
      const group& g = groupat(p);
      for (uint16_t j = 0; j < g.count; ++j)
        txtwrite(0x7F7F, "%.*f ", sizedecimals, unscaled(::objsize[objects[g.first + j]]));
    }
  }
  txtwrite(0xFFFF00, "%f", dvalue(peekfitness()));
  txtwrite(0xFFFF, " %2uG", k);
  txtwrite(0, "\n");

  if (askyn(-1, "Print %cnonfull groups? %c", emphasis, emphasis)) {
    for (uint16_t p = 0; p < k; ++p) {
      if (infoat(p)->fill >= binsize)
        continue;
      const group& g = groupat(p);
      txtwrite(0, " %.*f", sizedecimals, unscaled(infoat(p)->fill));
      for (uint16_t j = 0; j < g.count; ++j)
        txtwrite(0, " %.*f", sizedecimals, unscaled(::objsize[objects[g.first + j]]));
      txtwrite(0, "\n");
    }
    return;
  }
  // Groups in the order of their lowest object, objects ascending.
  auto* problem = dynamic_cast<groupinstance*>(inst);
  std::vector<uint8_t> listed(G + 1u, 0);
  uint32_t shown = 0;
  for (uint16_t o = 0; o < n; ++o) {
    uint16_t g = groupof[o];
    // Group number G marks an unassigned object. Since objects are visited in ascending order, a
    // group is first met through its lowest one, and its entry in listed prevents a second print.
    if (g == G || listed[g] != 0)
      continue;
    listed[g] = 1;
    uint32_t style = shown++ % 2 == 0 ? 0x7F7F00 : 0xFFFF00;
    // A copy is sorted, because the group's own stretch of objects should not be rearranged by
    // printing.
    std::vector<uint16_t> members(objects + groups[g].first, objects + groups[g].first + groups[g].count);
    std::sort(members.begin(), members.end());
    for (uint16_t m : members) {
      txtwrite(style, " %u", m);
      uint16_t original = problem != nullptr ? problem->originalobjnbr(m) : m;
      if (original != m)
        txtwrite(style, "(%u)", original);
    }
    txtwrite(style, ".");
  }
  txtwrite(0, "\n");
}

int32_t bpindi::graphdisp(int32_t, int32_t)
{
  txtwrite(0, "Calling mplindi::graphdisp.\n");
  return 0;
}

void bpindi::showstatus(int32_t status)
{
  char text[160];
  int generation = pop != nullptr ? pop->generation.load() : 0;
  unsigned long evaluations = pop != nullptr ? pop->evaluations.load() : 0;
  double value = dvalue(fitness);
  // A positive status is the number of an individual; any other value selects the text with the
  // population's age. Without a population the counters show 0.
  if (status <= 0)
    std::snprintf(text, sizeof text, "Gen %d, age %u, %lu evals: %u groups, fit %.5f.               ", generation,
                  pop != nullptr ? pop->age.load() : 0u, evaluations, k, value);
  else
    std::snprintf(text, sizeof text, "Gen %d, %lu evals. Individual n.%d: %u groups, fit %.5f.      ", generation,
                  evaluations, static_cast<int>(status), k, value);
  hostcall(grstatusfunc)(text);
}

bool bpindi::savesolution(std::FILE* file)
{
  std::fprintf(file, "%u operations\n", n);
  std::fprintf(file, "%.*f%s cycle time\n;\n", sizedecimals, unscaled(binsize), sizeunit);
  std::vector<uint16_t> objectstation;
  std::vector<uint16_t> stationgroup;
  // When the sorting fails, the header lines written so far remain in the file.
  if (!sortworkstations(objectstation, stationgroup)) {
    std::fprintf(file, "\nError: cannot sort workstations.\n");
    return false;
  }
  std::fprintf(file, "%u workstations\n;\n", k);
  std::fprintf(file, ";%lu %u", static_cast<unsigned long>(binsize), k);
  // Stations are counted from 1 in this line, but from 0 in the block titles below.
  for (uint16_t o = 0; o < n; ++o)
    std::fprintf(file, " %u", objectstation[o] + 1u);
  std::fprintf(file, "\n");
  for (uint16_t s = 0; s < k; ++s) {
    uint16_t p = stationgroup[s];
    const group& g = groupat(p);
    std::fprintf(file, ";\nWorkstation %u\n", s);
    std::fprintf(file, ";%.*f%s worktime\n", sizedecimals, unscaled(infoat(p)->fill), sizeunit);
    std::fprintf(file, "%u operations:\n", g.count);
    // The decrement inside the condition lets an unsigned counter run from n - 1 down to 0 and
    // stop there. Objects are found by their group number, so each block lists them in descending
    // order.
    for (uint16_t o = n; o-- > 0;)
      if (groupof[o] == g.number) {
        char buffer[16];
        std::fprintf(file, "%s\t\t%.*f%s\n", nameof(o, buffer, sizeof buffer), sizedecimals,
                     unscaled(::objsize[o]), sizeunit);
      }
  }
  return true;
}

int32_t bpindi::benchmarkreached(int32_t number)
{
  switch (number) {
  // Number 0 asks whether the reference is matched or beaten, number 1 whether it is beaten.
  case 0: return k <= optimumbins ? 1 : 0;
  case 1: return k < optimumbins ? 1 : 0;
  default: return 0;
  }
}

void bpindi::copyforchild(groupoide* source) { groupoide::copyindi(source); }

void bpindi::repairchild()
{
  // Changed groups without the injected mark are dissolved, and their objects are packed again
  // with the rest of the pool. The walk goes by group number, not position, so that emptying a
  // group does not disturb it.
  for (uint16_t g = 0; g < G; ++g) {
    group& record = groups[g];
    if (record.count > 0 && record.changed != 0 && record.injected == 0)
      record.emptygroup();
  }
  if (phantom().count > 0)
    ffdreinsert();
  else
    markchanged(255);
}

int32_t bpindi::emptyrandomgroups()
{
  // The mark makes repairchild keep these groups even if they are changed.
  for (uint16_t p = 0; p < k; ++p)
    groupat(p).injected = 1;
  if (k == 0)
    return 0;
  // A group filled above half the capacity, within a bounded number of
  // draws; any group when none has come up (none may be that full).
  uint32_t half = binsize / 2;
  uint16_t chosen = nogroup;
  // With 10 groups at most 40 draws are made. The limit is needed because possibly no group is
  // filled above half, and the loop would then not end.
  for (uint32_t draws = drawspergroup * k; draws > 0 && chosen == nogroup; --draws) {
    uint16_t g = randomgroup();
    if (static_cast<bpinfo*>(groups[g].info())->fill > half)
      chosen = g;
  }
  if (chosen == nogroup)
    chosen = randomgroup();
  groups[chosen].emptygroup();
  int32_t emptied = 1;
  // One more, and a third while two groups are left.
  uint16_t g = randomgroup();
  if (g != nogroup) {
    groups[g].emptygroup();
    ++emptied;
  }
  // k has dropped with each emptied group, so this asks for two groups that are still left:
  // starting from 4 groups three are emptied, starting from 3 only two.
  if (k >= 2) {
    groups[randomgroup()].emptygroup();
    ++emptied;
  }
  markchanged(255);
  return emptied;
}

void bpindi::mutationreinsert() { ffdreinsert(); }

void bpindi::mutateobjects()
{
  claimthreaddata();
  // The least-filled group goes back to the pool.
  if (k > 0) {
    uint16_t least = 0;
    // On equal fills the lowest position wins, as only a smaller fill replaces the current choice.
    for (uint16_t p = 1; p < k; ++p)
      if (infoat(p)->fill < infoat(least)->fill)
        least = p;
    groupat(least).emptygroup();
  }
  // Random objects leave their groups until a quarter is unassigned.
  uint32_t quarter = n / 4u;
  uint32_t unassigned = phantom().count;
  // The comparison prevents the unsigned difference from wrapping when the pool already holds
  // enough. With 120 objects and 12 in the pool, 30 - 12 = 18 draws follow. A draw that
  // mayleavegroup refuses still uses up its turn, so the pool may end below a quarter.
  for (uint32_t times = quarter > unassigned ? quarter - unassigned : 0; times > 0; --times) {
    uint16_t g = randomgroup();
    if (g == nogroup)
      break;
    const group& source = groups[g];
    uint16_t o = objects[source.first + drawbelow(source.count)];
    if (mayleavegroup(o))
      phantom().insertobject(o);
  }
  pairreinsert();
}

uint32_t bpindi::counttriplets()
{
  auto* problem = dynamic_cast<groupinstance*>(inst);
  if (problem == nullptr || problem->objectmap == nullptr || groupof == nullptr)
    return 0;
  // The object now at each file position.
  std::vector<uint16_t> atposition(n);
  // This inverts objectmap, which gives an object's file position; positions of n or more are
  // skipped to stay inside the table.
  for (uint16_t o = 0; o < n; ++o)
    if (problem->objectmap[o] < n)
      atposition[problem->objectmap[o]] = o;
  uint32_t count = 0;
  // File positions 0 to 2, 3 to 5 and so on form the triplets, and one counts when all three
  // objects share a group. Leftover positions are ignored: with n = 7 only two triplets are
  // tested. Three unassigned objects do not count.
  for (uint32_t i = 0; i + 2 < n; i += 3) {
    uint16_t g = groupof[atposition[i]];
    if (g != G && groupof[atposition[i + 1]] == g && groupof[atposition[i + 2]] == g)
      ++count;
  }
  return count;
}

void bpindi::Localimprovement(int32_t)
{
  showmsg(-1, "Localimprovement attempted.\n");
  fatalexit(1);
}

bool bpindi::sortworkstations(std::vector<uint16_t>& objectstation, std::vector<uint16_t>& stationgroup)
{
  // Stations keep the order of the group positions, so stationgroup maps each number to itself. An
  // object in no group keeps the initial 0, the same value as an object in station 0.
  objectstation.assign(n, 0);
  stationgroup.resize(k);
  for (uint16_t p = 0; p < k; ++p) {
    stationgroup[p] = p;
    const group& g = groupat(p);
    for (uint16_t j = 0; j < g.count; ++j)
      objectstation[objects[g.first + j]] = p;
  }
  return true;
}

bool bpindi::cyclefree() { return true; }

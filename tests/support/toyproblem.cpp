/*
 * The fixture puts its own fitness and group-information templates in the framework's globals,
 * prepares an instance and gives the calling thread a work record; the destructor undoes this in
 * an order that respects who uses what. Individuals from `make` share that instance and record.
 * The free functions turn plain lists into a grouping and back, and `checkgrouping` compares the
 * redundant links, offsets and hashes of a grouping with one another.
 */
#include "tests/support/toyproblem.h"

#include <algorithm>
#include <sstream>

#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/groups.h"
#include "engine/framework/threaddata.h"

void toyinfo::assign(groupinfo* other)
{
  // The cast is unchecked: `other` must be a toyinfo.
  fill = static_cast<toyinfo*>(other)->fill;
  groupinfo::assign(other);
}

void toyinfo::putobject(uint16_t object, groupcontents*) { fill += problem().sizes[object]; }

// A group may be filled exactly: with capacity 10 and fill 7, size 3 still goes in and size 4 does
// not.
bool toyinfo::canput(uint16_t object) { return fill + problem().sizes[object] <= problem().capacity; }

bool toyinfo::injectable() { return problem().injectable; }

// The instance is found through the group's entry and the individual owning it, so the info must
// be linked to an entry before its size or capacity questions are asked.
const toyinstance& toyinfo::problem() const { return *static_cast<toyinstance*>(entry->owner->inst); }

FITTYPE* toyindi::evaluate()
{
  // Fills are summed afresh from the objects and not taken from toyinfo, so the score does not
  // depend on that running total. With capacity 10, fills of 10 and 5 give (1 + 0.25) / 2 = 0.625;
  // one unassigned object makes it -0.375. With no groups the mean counts as 0.
  const auto& problem = *static_cast<toyinstance*>(inst);
  double sum = 0.0;
  for (uint32_t p = 0; p < k; ++p) {
    const group& g = groupat(static_cast<uint16_t>(p));
    uint32_t fill = 0;
    for (uint32_t j = 0; j < g.count; ++j)
      fill += problem.sizes[objects[g.first + j]];
    double ratio = static_cast<double>(fill) / problem.capacity;
    sum += ratio * ratio;
  }
  static_cast<Dfitness*>(fitness)->value = (k != 0 ? sum / k : 0.0) - phantom().count;
  return fitness;
}

toyproblem::toyproblem(std::vector<uint32_t> sizes, uint32_t capacity, uint32_t limit, uint32_t estimate,
                       toyinstance* own)
    : previousfit_(fittemplate), fit_(new Dfitness), previousrecord_(currentthreaddata)
{
  fittemplate = fit_;
  // Unlike the fitness template, the earlier information template is destroyed and not put back.
  if (infotemplate != nullptr)
    infotemplate->destroy();
  infotemplate = new toyinfo;
  // An instance passed as `own` is taken over: the destructor destroys it, so it must come from
  // `new`.
  inst = own != nullptr ? own : new toyinstance;
  inst->sizes = std::move(sizes);
  // The count is held in 16 bits, so a problem can have at most 65535 objects.
  inst->NBROBJ = static_cast<uint16_t>(inst->sizes.size());
  inst->capacity = capacity;
  inst->limit = limit;
  inst->estimate = estimate;
  inst->prepareinstance(nullptr, 0);
  record = newrecord(0);
  currentthreaddata = record;
}

toyproblem::~toyproblem()
{
  // The thread's pointer is put back before the record it refers to is freed, and the record is
  // freed through the instance, which must therefore still exist. Individuals still hold a pointer
  // to that instance and must not be used afterwards.
  currentthreaddata = previousrecord_;
  freerecord(record);
  inst->destroy(); // destroys infotemplate too
  fittemplate = previousfit_;
  fit_->destroy();
}

toyptr toyproblem::make()
{
  toyptr x(new toyindi);
  adopt(*x);
  return x;
}

void toyproblem::adopt(groupoide& x)
{
  x.inst = inst;
  x.prepare(inst);
  x.threadnbr = 0;
  x.bindthreaddata(record);
}

grpthdatatype* toyproblem::newrecord(int32_t threadnbr)
{
  threaddatatype* made = nullptr;
  inst->newthreaddata(&made);
  made->threadnbr = threadnbr;
  inst->allocthreadarrays(made);
  // This downcast relies on the instance having made a grpthdatatype.
  return static_cast<grpthdatatype*>(made);
}

void toyproblem::freerecord(grpthdatatype* r)
{
  inst->freethreadarrays(r);
  inst->freethreaddata(r);
}

void buildgrouping(groupoide& x, const std::vector<std::vector<uint16_t>>& groups)
{
  x.unassignall();
  for (const auto& members : groups) {
    // `k` is read anew for each list, and only the insertions can advance it. An empty list
    // inserts nothing, so it opens no group and the next list takes the same position.
    group& g = x.groupat(x.k);
    for (uint16_t o : members)
      g.insertobject(o);
  }
}

std::vector<std::vector<uint16_t>> groupsof(const groupoide& x)
{
  std::vector<std::vector<uint16_t>> all;
  for (uint32_t p = 0; p < x.k; ++p) {
    const group& g = x.groupat(static_cast<uint16_t>(p));
    all.emplace_back(x.objects + g.first, x.objects + g.first + g.count);
  }
  return all;
}

std::vector<uint16_t> unassignedof(const groupoide& x)
{
  const group& pool = x.phantom();
  return {x.objects + pool.first, x.objects + pool.first + pool.count};
}

std::vector<std::vector<uint16_t>> partitionof(const groupoide& x)
{
  auto all = groupsof(x);
  // Sorting inside the groups and then among them lets two solutions be compared whatever their
  // order: {3,1},{2} and {2},{1,3} both become {1,3},{2}.
  for (auto& members : all)
    std::sort(members.begin(), members.end());
  std::sort(all.begin(), all.end());
  return all;
}

std::string checkgrouping(const groupoide& x)
{
  std::ostringstream fault;
  const uint32_t n = x.n;
  const uint32_t G = x.G;
  // Checked first because the loops below index by `k` and `G`. In these returns the comma
  // operator first builds the text in `fault` and then yields it as the result.
  if (x.k > G || x.k > n)
    return (fault << "k = " << x.k << " with G = " << G << ", n = " << n, fault.str());
  // Records and entries point at each other; each info points at its entry.
  for (uint32_t i = 0; i <= G; ++i) {
    // The loop includes index G, since the phantom group has a record and an entry beside the G
    // ordinary ones.
    const group& g = x.groups[i];
    const groupcontents& e = x.grouplist[i];
    if (g.owner != &x || e.owner != &x)
      return (fault << "record or entry " << i << " has another owner", fault.str());
    if (g.number != i)
      return (fault << "record " << i << " numbered " << g.number, fault.str());
    if (e.number > G || x.groups[e.number].entry != i)
      return (fault << "entry " << i << " (group " << e.number << ") not linked back", fault.str());
    if (e.info == nullptr || e.info->entry != &e)
      return (fault << "info of entry " << i << " does not point back", fault.str());
    if (e.first != x.groups[e.number].first)
      return (fault << "entry " << i << " first " << e.first << " differs from its record", fault.str());
  }
  if (x.grouplist[G].number != G)
    return (fault << "phantom group not last in the list", fault.str());
  // Stretches in group order, the phantom's last.
  uint32_t offset = 0;
  // `offset` is where the next stretch must begin. Groups of 3 and 2 objects must start at 0 and
  // 3, which leaves 5 for the phantom; with n = 7 it must then hold 2.
  for (uint32_t p = 0; p < G; ++p) {
    const group& g = x.groupat(static_cast<uint16_t>(p));
    if (p < x.k) {
      if (g.count == 0)
        return (fault << "group " << g.number << " at position " << p << " is empty", fault.str());
      if (g.first != offset)
        return (fault << "group " << g.number << " starts at " << g.first << ", expected " << offset, fault.str());
      offset += g.count;
    } else if (g.count != 0 || g.first != nofirst) {
      return (fault << "unused group " << g.number << " at position " << p << " holds " << g.count << " objects",
              fault.str());
    }
  }
  const group& pool = x.phantom();
  if (pool.first != offset || offset + pool.count != n)
    return (fault << "phantom stretch " << pool.first << "+" << pool.count << ", expected " << offset << "+"
                  << n - offset,
            fault.str());
  // Every object once, its group and position matching its place.
  std::vector<bool> seen(n, false);
  // Position `k` stands for the phantom stretch here. The counts are already known to add up to n,
  // so finding no object twice also proves that none is missing.
  for (uint32_t p = 0; p <= x.k; ++p) {
    const group& g = p < x.k ? x.groupat(static_cast<uint16_t>(p)) : pool;
    for (uint32_t j = 0; j < g.count; ++j) {
      uint16_t o = x.objects[g.first + j];
      // The range test must come first, as it guards the index into `seen`.
      if (o >= n || seen[o])
        return (fault << "object " << o << " at index " << g.first + j << " is out of range or twice", fault.str());
      seen[o] = true;
      if (x.groupof[o] != g.number)
        return (fault << "object " << o << " in group " << g.number << " says group " << x.groupof[o], fault.str());
      if (x.positionof(o) != j)
        return (fault << "object " << o << " at position " << j << " says " << x.positionof(o), fault.str());
    }
  }
  // A cached group hash is either 0 (not computed) or the hash of the
  // group's objects as they are now.
  for (uint32_t p = 0; p < x.k; ++p) {
    const groupcontents& e = x.grouplist[p];
    const group& g = x.groups[e.number];
    std::vector<uint16_t> members(x.objects + g.first, x.objects + g.first + g.count);
    // The hash reads the sorted objects as digits in base n, wrapping at 32 bits, so the order
    // within the stretch does not matter. With n = 10, objects 3 and 1 give 1, then 3 + 1 * 10 =
    // 13.
    std::sort(members.begin(), members.end());
    uint32_t h = 0;
    for (uint16_t o : members)
      h = o + h * n;
    if (e.hash != 0 && e.hash != h)
      return (fault << "group " << g.number << " caches hash " << e.hash << ", its objects give " << h, fault.str());
  }
  return {};
}

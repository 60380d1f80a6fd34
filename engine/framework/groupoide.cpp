/*
 * Implements a solution that divides n objects into at most G groups, and the genetic operators on
 * it. Objects lie in one array that the group records cut into runs, with reverse maps from object
 * to group and position; the first k list entries are the groups in use, and group number G is the
 * pool of unassigned objects. Crossover copies one parent into a child and injects groups of the
 * other; mutation empties a group and reinserts the pool through findgroup. The arrays must come
 * from prepare or copyindi before groups are used.
 */
#include "engine/framework/groupoide.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/api/runflags.h"
#include "engine/framework/classcast.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/groupinfo.h"
#include "engine/framework/groupinstance.h"
#include "engine/framework/population.h"
#include "engine/framework/threaddata.h"

namespace {

// Highest group capacity: group numbers must stay below `nogroup`.
constexpr uint32_t maxcapacity = 0xFFFE;

// Scratch words for work done on the calling thread: the array of the
// calling thread's record when it has room for `needed`, else `spare`.
uint16_t* scratchwords(uint16_t* grpthdatatype::*array, uint32_t needed, std::vector<uint16_t>& spare)
{
  if (grpthdatatype* record = callinggrouprecord(needed))
    return record->*array;
  spare.resize(needed);
  return spare.data();
}

// The group-number map test of the genotype comparisons: every group of
// `mine` must correspond to exactly one group of `theirs`, object by object.
// The phantom group corresponds to the phantom group only, so an object
// unassigned on one side must be unassigned on the other.
bool samepartition(const uint16_t* mine, const uint16_t* theirs, uint16_t n, uint16_t G)
{
  std::vector<uint16_t> spare;
  uint16_t* map = scratchwords(&grpthdatatype::groupmap, G + 1u, spare);
  // For mine {0, 0, 1} and theirs {2, 2, 0}, map[0] becomes 2 and map[1] becomes 0, and the
  // partitions match. Two groups of mine that map to one of theirs, as {0, 1} against {2, 2},
  // would pass too, so the callers compare k beforehand.
  std::fill_n(map, G, nogroup);
  map[G] = G;
  for (uint32_t o = 0; o < n; ++o) {
    uint16_t& image = map[mine[o]];
    if (image == nogroup) {
      if (theirs[o] == G)
        return false;
      image = theirs[o];
    } else if (image != theirs[o]) {
      return false;
    }
  }
  return true;
}

} // namespace

groupoide::groupoide()
{
  objsize = sizeof(groupoide);
  hashfirst = 1;
}

groupoide::~groupoide() { freegrouping(); }

bool groupoide::allocategrouping(uint16_t objectcount, uint16_t capacity)
{
  freegrouping();
  uint32_t size = capacity + 1u;
  uint32_t progress = 0;
  groups = new (std::nothrow) group[size];
  if (groups != nullptr) {
    // progress counts the arrays obtained so far, so the log tells which one failed: 4 means that
    // positions exists but objects does not.
    progress = 1;
    grouplist = new (std::nothrow) groupcontents[size];
  }
  if (grouplist != nullptr) {
    progress = 2;
    groupof = new (std::nothrow) uint16_t[objectcount];
  }
  if (groupof != nullptr) {
    progress = 3;
    positions = new (std::nothrow) uint16_t[objectcount];
  }
  if (positions != nullptr) {
    progress = 4;
    objects = new (std::nothrow) uint16_t[objectcount];
  }
  if (objects != nullptr && grouporderflag != 0) {
    progress = 5;
    grouporder = new (std::nothrow) uint16_t[objectcount];
  }
  if (objects == nullptr || (grouporderflag != 0 && grouporder == nullptr)) {
    txtwrite(0x2000000, "Can't create indi %u (progress is %u).\n", id, progress);
    freegrouping();
    n = 0;
    G = 0;
    k = 0;
    return false;
  }

  for (uint32_t i = 0; i < size; ++i) {
    groups[i].owner = this;
    groupcontents& entry = grouplist[i];
    entry.owner = this;
    entry.info = infotemplate != nullptr ? infotemplate->create() : nullptr;
    if (entry.info == nullptr) {
      showmsg(-1, "Can't allocate info.\n");
      fatalexit(-1);
    }
    entry.info->entry = &entry;
  }
  n = objectcount;
  G = capacity;
  unassignall();
  return true;
}

void groupoide::freegrouping()
{
  // The loop takes its length from G, so callers set G to 0 only after this call; otherwise
  // information objects would leak. The pointers are nulled below because a null groups pointer
  // marks an individual without groups.
  if (grouplist != nullptr)
    for (uint32_t i = 0; i <= G; ++i)
      if (grouplist[i].info != nullptr)
        grouplist[i].info->destroy();
  delete[] grouplist;
  delete[] groups;
  delete[] groupof;
  delete[] positions;
  delete[] objects;
  delete[] grouporder;
  grouplist = nullptr;
  groups = nullptr;
  groupof = nullptr;
  positions = nullptr;
  objects = nullptr;
  grouporder = nullptr;
}

uint16_t groupoide::findgroup(uint16_t object)
{
  if (k == 0)
    return grouplist[0].number;
  uint16_t own = groupof[object];
  if (own != G && !mayleavegroup(object))
    return nogroup;
  std::vector<uint16_t> spare;
  uint16_t* list = candidates != nullptr ? candidates : scratchwords(&grpthdatatype::candidates, n + 1u, spare);
  uint32_t count = 0;
  for (uint32_t p = 0; p < k; ++p)
    if (grouplist[p].number != own)
      list[count++] = grouplist[p].number;
  beforefindgroup(object);
  if (count > 1)
    for (uint32_t i = 0; i < count; ++i) {
      // Shuffling makes the search below a first fit in random order, so early list places are not
      // preferred. With 3 candidates the draws are below 3, 2 and 1, and the last one can change
      // nothing.
      uint32_t j = drawbelow(count - i);
      if (j != 0)
        std::swap(list[i], list[i + j]);
    }
  for (uint32_t i = 0; i < count; ++i)
    if (groups[list[i]].info()->canput(object))
      return list[i];
  // No candidate accepts the object, so the first unused entry is offered as a new group, without
  // asking its canput. With k = 3 that is the entry at place 3; at full capacity the answer is
  // nogroup.
  return k >= G ? nogroup : grouplist[k].number;
}

uint16_t groupoide::injectgroup(uint16_t position, uint16_t count, const uint16_t* list, groupinfo* info)
{
  if (k < position) {
    worktext("** Inject at %u/%u", position, k);
    position = k;
  }
  beforeinjectgroup(list, count, info);
  if (count == 0)
    return nogroup;
  uint16_t target = nogroup;
  uint32_t opener = 0; // the object that decides the group
  if (k < G) {
    target = grouplist[k].number;
    // When the first object's move closes a group before the wanted
    // position, that position moves up by one with the groups behind it.
    uint16_t source = groupof[list[0]];
    // nogroup is above every list place, so an object coming from the pool never shifts the wanted
    // position.
    uint16_t sourceposition = source != G ? groups[source].entry : nogroup;
    if ((groups[target].moveobject(list[0]) & groupclosed) != 0 && sourceposition < position)
      --position;
  } else {
    // Every group is in use: the objects join the group of the first of
    // them that has one. Unassigned objects alone cannot form a group.
    while (opener < count && groupof[list[opener]] == G)
      ++opener;
    if (opener == count)
      return nogroup;
    target = groupof[list[opener]];
  }
  group& g = groups[target];
  g.movegroup(position);
  g.injected = 1;
  for (uint32_t i = 0; i < count; ++i)
    if (i != opener)
      g.moveobject(list[i]);
  if (info != nullptr) {
    groupcontents& entry = g.contents();
    // Copied after the last move, so the donor's derived data replaces whatever the single moves
    // left there. A hash of 0 below stands for not computed and makes genotypehash work it out
    // again.
    entry.info->assign(info);
    g.changed = 0;
    // The donor's cached hash holds only when the group is exactly the
    // donor's group (it may hold more objects when no group could be opened).
    entry.hash = g.count == count && info->entry != nullptr ? info->entry->hash : 0;
  }
  return target;
}

individual* groupoide::create() { return new groupoide; }

void groupoide::destroy() { delete this; }

void groupoide::copyindi(individual* source)
{
  individual::copyindi(source);
  auto* from = samecast(this, source);
  if (from == nullptr || from == this)
    return;
  if (from->groups == nullptr) {
    freegrouping();
    n = 0;
    G = 0;
    k = 0;
    return;
  }
  if ((groups == nullptr || n != from->n || G != from->G) && !allocategrouping(from->n, from->G))
    return;
  std::copy_n(from->objects, n, objects);
  std::copy_n(from->positions, n, positions);
  std::copy_n(from->groupof, n, groupof);
  k = from->k;
  for (uint32_t i = 0; i <= G; ++i) {
    const group& s = from->groups[i];
    // Fields are copied one by one because the owner pointers and the information object must stay
    // the receiver's own; a whole-record copy would tie this individual to the source. The loop
    // includes G, so the pool is copied too.
    group& g = groups[i];
    g.entry = s.entry;
    g.count = s.count;
    g.number = s.number;
    g.first = s.first;
    g.positionbase = s.positionbase;
    g.injected = s.injected;
    g.changed = s.changed;
    const groupcontents& se = from->grouplist[i];
    groupcontents& e = grouplist[i];
    e.first = se.first;
    e.number = se.number;
    e.hash = se.hash;
    e.info->assign(se.info);
  }
  parentgroups = from->parentgroups;
  keptwhole = from->keptwhole;
}

bool groupoide::exchangeindi(individual* other) { return tradegrouping(other, typeid(groupoide)); }

bool groupoide::tradegrouping(individual* other, const std::type_info& whole)
{
  if (other == this)
    return true;
  // Both objects must be exactly of the class the caller names: a derived class with fields of its
  // own would otherwise have its grouping exchanged and those fields left behind.
  if (other == nullptr || typeid(*this) != whole || typeid(*other) != whole)
    return false;
  auto* y = static_cast<groupoide*>(other);
  // n and G are not exchanged below, so they must already be equal.
  if (groups == nullptr || y->groups == nullptr || n != y->n || G != y->G)
    return false;
  tradebase(y);
  std::swap(objects, y->objects);
  std::swap(positions, y->positions);
  std::swap(groupof, y->groupof);
  std::swap(groups, y->groups);
  std::swap(grouplist, y->grouplist);
  std::swap(k, y->k);
  std::swap(parentgroups, y->parentgroups);
  std::swap(keptwhole, y->keptwhole);
  // The information objects keep their entries (they moved with the list).
  for (groupoide* x : {this, y})
    for (uint32_t i = 0; i <= G; ++i) {
      x->groups[i].owner = x;
      x->grouplist[i].owner = x;
    }
  return true;
}

bool groupoide::samegenotype(individual* other)
{
  genotypecomparisons.fetch_add(1, std::memory_order_relaxed);
  auto* y = samecast(this, other);
  if (y == nullptr)
    return false;
  for (groupoide* x : {this, y})
    if (x->hashdirty != 0) {
      hashcomputations.fetch_add(1, std::memory_order_relaxed);
      x->hash = x->genotypehash();
      x->hashdirty = 0;
    }
  // Different hashes prove different partitions and spare the object-by-object test; equal hashes
  // prove nothing, so that test still follows. Pool sizes are compared separately because the hash
  // covers grouped objects only.
  if (hash != y->hash) {
    hashmismatches.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  if (groups == nullptr || y->groups == nullptr)
    return groups == y->groups;
  if (n != y->n || G != y->G || k != y->k || phantom().count != y->phantom().count)
    return false;
  return samepartition(groupof, y->groupof, n, G);
}

bool groupoide::samegenotypecode(const uint16_t* code)
{
  // The code has the form encodegenotype writes: k in word 0, then one group number per object. It
  // must come from an individual with the same n and G, since neither is stored in it.
  if (code[0] != k)
    return false;
  return samepartition(groupof, code + 1, n, G);
}

void groupoide::clearindi() { unassignall(); }

void groupoide::reinsert()
{
  if (groups == nullptr)
    return;
  // m is the number of unassigned objects not yet tried in this pass. It falls by one on each
  // turn, so the loop ends even when no object finds a group.
  uint16_t m = phantom().count;
  while (m > 0) {
    if (abortpoll())
      return;
    group& pool = phantom();
    uint16_t at = static_cast<uint16_t>(drawbelow(m));
    --m;
    uint16_t o = objects[pool.first + at];
    uint16_t g = findgroup(o);
    if (g == nogroup || g >= G) {
      txtwrite(styleboldred, "No grp for obj %u.\n", o);
      // The refused object goes behind the objects still to be drawn, so
      // that every unassigned object is tried once in this pass.
      uint16_t last = objects[pool.first + m];
      // With 5 untried objects and at = 1, m is now 4: the refused object trades places with the
      // one at 4, and the next draw is below 4. Both positions entries are rewritten because
      // positions must stay the inverse of objects.
      objects[pool.first + m] = o;
      objects[pool.first + at] = last;
      positions[o] = static_cast<uint16_t>(m + pool.positionbase);
      positions[last] = static_cast<uint16_t>(at + pool.positionbase);
      continue;
    }
    groups[g].insertobject(o);
  }
  markchanged(255);
}

void groupoide::crossover(individual* second, individual* child1, individual* child2)
{
  auto* p2 = samecast(this, second);
  auto* c1 = samecast(this, child1);
  auto* c2 = samecast(this, child2);
  if (p2 == nullptr || c1 == nullptr || c2 == nullptr || abortpoll())
    return;
  // A parent may take part in several crossovers at once and is not bound
  // to the thread running this one: the draws and the work texts go through
  // the first child, which is. A parent without groups has no section to
  // give: its draws answer 0.
  auto drawmodulo = [c1](uint16_t m) {
    uint32_t value = c1->draw();
    return static_cast<uint16_t>(m == 0 ? 0 : value % m);
  };
  c1->workwrite("** Cross1");
  uint16_t k1 = k;
  uint16_t k2 = p2->k;
  // a and b bound the section taken from this parent, and p is its place in the copy of the other.
  // b may be below a: with 5 groups, a = 3 and b = 1 the section is 3, 4, 0, 1.
  uint16_t a = drawmodulo(k1);
  uint16_t b = drawmodulo(k1);
  uint16_t p = drawmodulo(k2);
  if (abortpoll())
    return;
  tryinject(p2, c1, a, b, p, true);
  if (abortpoll())
    return;
  c1->workwrite("** Cross2");
  uint16_t a2 = drawmodulo(k2);
  uint16_t b2 = drawmodulo(k2);
  if (abortpoll())
    return;
  // The roles are exchanged: a section of the second parent goes into a copy of this one, at place
  // a, where the first section began.
  p2->tryinject(this, c2, a2, b2, a, true);
}

void groupoide::mutate()
{
  claimthreaddata();
  mutategroups();
}

void groupoide::invert()
{
  if (k == 0)
    return;
  claimthreaddata();
  uint16_t a = static_cast<uint16_t>(drawbelow(k));
  uint16_t b = static_cast<uint16_t>(drawbelow(k));
  reversegroups(a, b);
}

uint32_t groupoide::grouphash(groupcontents& entry, uint16_t* buffer)
{
  const group& g = entry.record();
  const uint16_t* sorted = objects + g.first;
  // The sort works on a copy, since reordering objects would invalidate positions. It makes the
  // hash independent of the order inside the group: with n = 10, both {7, 2} and {2, 7} give 2 *
  // 10 + 7 = 27. Larger values wrap modulo 2^32.
  if (g.count > 1) {
    std::copy_n(sorted, g.count, buffer);
    std::sort(buffer, buffer + g.count);
    sorted = buffer;
  }
  uint32_t h = 0;
  for (uint32_t j = 0; j < g.count; ++j)
    h = sorted[j] + h * n;
  return h;
}

uint32_t groupoide::genotypehash()
{
  std::vector<uint16_t> spare;
  uint16_t* buffer = nullptr;
  uint32_t h = 0;
  for (uint32_t p = 0; p < k; ++p) {
    groupcontents& entry = grouplist[p];
    // Groups with a cached hash are not sorted again. A group holding just object 0 hashes to 0
    // and is computed each time, with the same result.
    if (entry.hash == 0) {
      if (buffer == nullptr)
        buffer = scratchwords(&grpthdatatype::sortbuffer, n + 1u, spare);
      entry.hash = grouphash(entry, buffer);
    }
    // XOR makes the order of the groups irrelevant: 27 and 5 give 30 either way round.
    h ^= entry.hash;
  }
  hash = h;
  return h;
}

bool groupoide::encodegenotype(uint16_t* code)
{
  code[0] = k;
  std::copy_n(groupof, n, code + 1);
  return true;
}

void groupoide::printsummary(int32_t) { printpopline(-1); }

void groupoide::printpopline(int32_t)
{
  fitness->print();
  txtwrite(0, " (%u)", k);
}

void groupoide::printgroups() { listgroups(); }

void groupoide::showstatus(int32_t status)
{
  if (fastabortflag != 0 || abortflag != 0)
    return;
  long generation = pop != nullptr ? pop->generation.load() : 0;
  char text[160];
  if (status != 0) {
    std::snprintf(text, sizeof text, "Gen %ld. Individual %u. %u groups.", generation, static_cast<uint32_t>(status),
                  k);
  } else {
    uint32_t age = pop != nullptr ? pop->age.load() : 0;
    unsigned long evaluations = pop != nullptr ? pop->evaluations.load() : 0;
    std::snprintf(text, sizeof text, "Gen %ld. Age %u. %7lu evals. %u groups.", generation, age, evaluations, k);
  }
  hostcall(grstatusfunc)(text);
}

void groupoide::fprintgenotype(std::FILE* file)
{
  std::fputs("Stmp:", file);
  // Groups are written in list order and unassigned objects are left out, so equal partitions can
  // give different lines.
  for (uint32_t p = 0; p < k; ++p) {
    const group& g = groupat(static_cast<uint16_t>(p));
    for (uint32_t j = 0; j < g.count; ++j)
      std::fprintf(file, " %u", objects[g.first + j]);
    std::fputs(". ", file);
  }
  std::fputs("\n", file);
}

bool groupoide::prepare(instance* target)
{
  auto* problem = dynamic_cast<groupinstance*>(target);
  if (problem == nullptr) {
    freegrouping();
    n = 0;
    G = 0;
    k = 0;
    return false;
  }
  uint32_t objectcount = problem->NBROBJ;
  uint32_t capacity = problem->grouplimit();
  if (capacity == 0) {
    uint64_t estimate = problem->groupestimate();
    // Without a fixed limit the capacity is three times the estimate, but not above the object
    // count: for 100 objects, an estimate of 20 gives 60 and one of 50 gives 100, not 150. The
    // 64-bit product cannot overflow.
    capacity = estimate != 0 ? static_cast<uint32_t>(std::min<uint64_t>(objectcount, 3 * estimate)) : objectcount;
  }
  capacity = std::min(capacity, maxcapacity);
  return allocategrouping(static_cast<uint16_t>(objectcount), static_cast<uint16_t>(capacity));
}

void groupoide::bindthreaddata(threaddatatype* record)
{
  individual::bindthreaddata(record);
  grpthdatatype none;
  const grpthdatatype& r = record->scratchsize != 0 ? *static_cast<grpthdatatype*>(record) : none;
  entrybuffer1 = r.entrybuffer1;
  entrybuffer2 = r.entrybuffer2;
  marks1 = r.marks1;
  marks2 = r.marks2;
  marks3 = r.marks3;
  candidates = r.candidates;
  objectbuffer = r.objectbuffer;
  groupmap = r.groupmap;
  sortbuffer = r.sortbuffer;
}

void groupoide::sharethreaddata(individual* other)
{
  individual::sharethreaddata(other);
  auto* y = dynamic_cast<groupoide*>(other);
  if (y == nullptr)
    return;
  // The pointers are borrowed, not owned: both individuals now use the same buffers, so they must
  // not work in them at the same time.
  entrybuffer1 = y->entrybuffer1;
  entrybuffer2 = y->entrybuffer2;
  marks1 = y->marks1;
  marks2 = y->marks2;
  marks3 = y->marks3;
  candidates = y->candidates;
  objectbuffer = y->objectbuffer;
  groupmap = y->groupmap;
  sortbuffer = y->sortbuffer;
}

void groupoide::beforeinjectgroup(const uint16_t*, uint16_t, groupinfo*) {}

void groupoide::copyforchild(groupoide* source) { copyindi(source); }

bool groupoide::updategrouporder() { return true; }

uint16_t groupoide::randomgroup()
{
  if (k == 0)
    return nogroup;
  return grouplist[drawbelow(k)].number;
}

bool groupoide::mayleavegroup(uint16_t) { return true; }

void groupoide::beforefindgroup(uint16_t) {}

void groupoide::injectnotify(groupoide*) {}

void groupoide::injectsection(uint16_t, uint16_t) {}

void groupoide::inject(groupoide* receiving, groupoide* child, uint16_t first, uint16_t last, uint16_t position)
{
  groupoide& c = *child;
  c.claimthreaddata();
  injectsection(first, last);
  // The child starts as a copy of the receiving parent, so objects the injection does not touch
  // keep that parent's grouping. copyindi also brings over the source's parentgroups, hence the
  // new value is set afterwards.
  c.copyforchild(receiving);
  c.parentgroups = receiving->k;
  c.injectnotify(nullptr);
  if (c.groups == nullptr)
    return;
  for (uint32_t g = 0; g <= c.G; ++g) {
    c.groups[g].injected = 0;
    // A group that is not injectable starts as changed, so the clean-up below empties it even when
    // it lost no object.
    c.groups[g].changed = c.groups[g].info()->injectable() ? 0 : 1;
  }
  injectnotify(child);

  // The section, from its last group back to its first (circularly): each
  // group goes in at the same place, so the injected groups keep our order.
  uint16_t at = position;
  uint16_t lastinjected = nogroup;
  if (first < k && last < k) {
    for (uint16_t i = last;; i = i == 0 ? static_cast<uint16_t>(k - 1) : static_cast<uint16_t>(i - 1)) {
      groupcontents& entry = grouplist[i];
      if (entry.info->injectable()) {
        const group& g = entry.record();
        // A section 2 to 4 aimed at place 1 goes in as 4, 3, 2, each at the place of the one
        // before, and so ends as 2, 3, 4 from place 1 on.
        uint16_t number = c.injectgroup(std::min(c.k, at), g.count, objects + g.first, entry.info);
        if (number != nogroup) {
          at = c.groups[number].entry;
          lastinjected = number;
        }
      }
      if (i == first)
        break;
    }
  }
  if (lastinjected == nogroup)
    worktext("No inject");

  if (reinsertgroups != 0) {
    // Groups that lost objects go back to the pool; the pool is refilled
    // first with whole groups of ours whose objects are all unassigned.
    for (uint32_t g = 0; g < c.G; ++g) {
      group& cg = c.groups[g];
      if (cg.count > 0 && cg.changed != 0 && cg.injected == 0)
        cg.emptygroup();
    }
    injectnotify(child);
    // Emptied groups before the injected ones moved those up: the whole
    // groups go in where the last injected group is now.
    if (lastinjected != nogroup)
      at = c.groups[lastinjected].entry;
    for (uint32_t p = k; p-- > 1 && c.phantom().count > 0;) {
      groupcontents& entry = grouplist[p];
      const group& g = entry.record();
      const uint16_t* list = objects + g.first;
      bool allunassigned = std::all_of(list, list + g.count, [&c](uint16_t o) { return c.groupof[o] == c.G; });
      if (allunassigned && entry.info->injectable()) {
        uint16_t number = c.injectgroup(at, g.count, list, entry.info);
        if (number != nogroup)
          at = c.groups[number].entry;
      }
    }
  }

  // Counts our groups that are complete in the child. The target is found through a group's first
  // object; equal size and every member in the target mean the same set. A group {3, 5} whose
  // target is {3, 5, 8} fails the size test.
  uint16_t whole = 0;
  for (uint32_t p = 0; p < k; ++p) {
    const group& g = groupat(static_cast<uint16_t>(p));
    uint16_t target = c.groupof[objects[g.first]];
    if (target == c.G || c.groups[target].count != g.count)
      continue;
    const uint16_t* list = objects + g.first;
    if (std::all_of(list, list + g.count, [&c, target](uint16_t o) { return c.groupof[o] == target; }))
      ++whole;
  }
  c.keptwhole = whole;
  c.markchanged(255);
  // Called after the count, so keptwhole describes the child before any repair.
  c.afterinject(this, receiving);
}

// Crossover always forces the injection; the answer of the duplicate test
// does not decide anything here.
bool groupoide::tryinject(groupoide* receiving, groupoide* child, uint16_t first, uint16_t last, uint16_t position,
                          bool)
{
  inject(receiving, child, first, last, position);
  if (pop != nullptr)
    pop->isuniqueindi(child, 0);
  return true;
}

void groupoide::repairchild() {}

void groupoide::afterinject(groupoide*, groupoide*) { repairchild(); }

int32_t groupoide::emptyrandomgroups()
{
  uint16_t g = randomgroup();
  if (g != nogroup)
    groups[g].emptygroup();
  return 1;
}

void groupoide::mutationreinsert() { reinsert(); }

void groupoide::mutategroups()
{
  if (k == 0)
    return;
  // The emptied group's objects join the pool, and the reinsertion then tries them together with
  // objects that were unassigned before.
  emptyrandomgroups();
  mutationreinsert();
}

void groupoide::mutateobjects() { mutategroups(); }

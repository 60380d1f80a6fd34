// The group-level operations of the grouping representation: the
// operations on one group record and those on the whole grouping of a
// `groupoide` (see groups.h for the layout).

#include "engine/framework/groups.h"

#include <algorithm>
#include <vector>

#include "engine/api/channels.h"
#include "engine/framework/groupinfo.h"
#include "engine/framework/groupoide.h"

namespace {

// Rotations by one place, the only ones the group order and single object
// moves need: the same result as std::rotate, without its swap loop.
template <typename T>
void firsttoend(T* first, T* last)
{
  if (last - first < 2)
    return;
  T keep = first[0];
  std::move(first + 1, last, first);
  last[-1] = keep;
}

template <typename T>
void lasttofront(T* first, T* last)
{
  if (last - first < 2)
    return;
  T keep = last[-1];
  std::move_backward(first, last - 1, last);
  first[0] = keep;
}

} // namespace

int ascendingobjects(uint16_t a, uint16_t b) { return a < b ? -1 : 1; }

group& groupcontents::record() const { return owner->groups[number]; }

groupcontents& group::contents() const { return owner->grouplist[entry]; }

groupinfo* group::info() const { return owner->grouplist[entry].info; }

uint8_t group::insertobject(uint16_t object)
{
  groupoide& x = *owner;
  if (count == 0 && number != x.G && entry != x.k)
    txtwrite(stylered, "Creating suboptimal group %u.\n", number);
  return move(object, true);
}

uint8_t group::moveobject(uint16_t object) { return move(object, false); }

uint8_t group::move(uint16_t o, bool insert)
{
  groupoide& x = *owner;
  info()->beforeput(o);
  if (count == 0 && number != x.G && entry != x.k)
    txtwrite(stylered, "RawCreating suboptimal group %u.\n", number);
  uint16_t s = x.groupof[o];
  if (s == number)
    return 0;

  group& source = x.groups[s];
  bool sourcereal = s != x.G;
  uint8_t flags = sourcereal ? 0 : fromunassigned;
  if (sourcereal) {
    if (source.count > 1)
      source.contents().hash = 0;
    else
      source.info()->clearinfo();
  }
  uint16_t leftat = x.positionof(o);
  uint32_t from = source.first + leftat;

  // A group that opens takes list position k, so the groups in use stay
  // at the front of the order; its stretch starts where the phantom's does.
  if (count == 0 && number != x.G) {
    uint16_t mine = entry;
    std::swap(x.grouplist[mine], x.grouplist[x.k]);
    x.relink(mine, mine + 1u);
    x.relink(x.k, x.k + 1u);
    ++x.k;
    x.setfirst(*this, x.phantom().first);
    flags |= groupopened;
  }

  // Move o to the end of this group's stretch; the stretches in between
  // shift by one element towards o's old place.
  uint16_t* a = x.objects;
  auto shift = [&x](group& g, int delta) { x.setfirst(g, static_cast<uint16_t>(g.first + delta)); };
  // Only the groups in use (and the phantom) have stretches.
  uint32_t inuse = x.k;
  if (entry < source.entry) {
    uint32_t to = first + count;
    lasttofront(a + to, a + from + 1);
    for (uint32_t p = entry + 1u; p < source.entry && p < inuse; ++p)
      shift(x.groupat(static_cast<uint16_t>(p)), 1);
    shift(source, 1);
  } else {
    firsttoend(a + from, a + first + count);
    for (uint32_t p = source.entry + 1u; p < entry && p < inuse; ++p)
      shift(x.groupat(static_cast<uint16_t>(p)), -1);
    shift(*this, -1);
  }

  x.positions[o] = static_cast<uint16_t>(count + positionbase);
  ++count;
  x.groupof[o] = number;
  // The cached hash no longer describes the group; a move that builds a
  // group wholesale sets it afterwards.
  contents().hash = 0;
  source.changed = 1;
  --source.count;
  // The objects behind o's old place lose one from their index: either each
  // of them does, or the whole group does through its base and those before
  // o's place get it back (whichever side is shorter).
  if (leftat < source.count - leftat) {
    ++source.positionbase;
    for (uint32_t j = 0; j < leftat; ++j)
      ++x.positions[a[source.first + j]];
  } else {
    for (uint32_t j = leftat; j < source.count; ++j)
      --x.positions[a[source.first + j]];
  }

  if (sourcereal && source.count == 0) {
    // The emptied group leaves the order: its entry goes right behind the
    // groups still in use.
    x.setfirst(source, nofirst);
    source.contents().hash = 0;
    --x.k;
    uint16_t at = source.entry;
    firsttoend(x.grouplist + at, x.grouplist + x.k + 1);
    x.relink(at, x.k + 1u);
    flags |= groupclosed;
  }

  if (insert)
    info()->putobject(o, &source.contents());
  return flags;
}

void group::emptygroup()
{
  groupoide& x = *owner;
  if (number == x.G || count == 0)
    return;
  info()->clearinfo();
  movegroup(static_cast<uint16_t>(x.k - 1));
  // The stretch now lies just before the phantom's: the phantom takes it over.
  group& pool = x.phantom();
  for (uint32_t j = 0; j < count; ++j)
    x.groupof[x.objects[first + j]] = x.G;
  x.setfirst(pool, first);
  pool.count = static_cast<uint16_t>(pool.count + count);
  pool.positionbase = 0;
  for (uint32_t j = 0; j < pool.count; ++j)
    x.positions[x.objects[pool.first + j]] = static_cast<uint16_t>(j);
  count = 0;
  x.setfirst(*this, nofirst);
  contents().hash = 0;
  --x.k;
}

uint8_t group::movegroup(uint16_t position)
{
  groupoide& x = *owner;
  if (position >= x.k || entry >= x.k)
    return notinorder;
  uint16_t from = entry;
  if (position == from)
    return 0;
  uint16_t* a = x.objects;
  if (position < from) {
    uint16_t start = x.groupat(position).first;
    std::rotate(a + start, a + first, a + first + count);
    for (uint32_t p = position; p < from; ++p) {
      group& g = x.groupat(static_cast<uint16_t>(p));
      g.first = static_cast<uint16_t>(g.first + count);
    }
    first = start;
    lasttofront(x.grouplist + position, x.grouplist + from + 1);
    x.relink(position, from + 1u);
  } else {
    group& last = x.groupat(position);
    uint32_t end = last.first + last.count;
    std::rotate(a + first, a + first + count, a + end);
    for (uint32_t p = from + 1u; p <= position; ++p) {
      group& g = x.groupat(static_cast<uint16_t>(p));
      g.first = static_cast<uint16_t>(g.first - count);
    }
    first = static_cast<uint16_t>(end - count);
    firsttoend(x.grouplist + from, x.grouplist + position + 1);
    x.relink(from, position + 1u);
  }
  return 1;
}

void group::sortobjects(objectcomparison compare)
{
  if (count == 0)
    return;
  groupoide& x = *owner;
  uint16_t* stretch = x.objects + first;
  std::sort(stretch, stretch + count, [compare](uint16_t a, uint16_t b) { return compare(a, b) < 0; });
  positionbase = 0;
  for (uint32_t j = 0; j < count; ++j)
    x.positions[stretch[j]] = static_cast<uint16_t>(j);
}

void groupoide::relink(uint32_t from, uint32_t to)
{
  for (uint32_t i = from; i < to; ++i) {
    groupcontents& e = grouplist[i];
    group& g = groups[e.number];
    g.entry = static_cast<uint16_t>(i);
    e.first = g.first;
    e.info->entry = &e;
  }
}

void groupoide::setfirst(group& g, uint16_t offset)
{
  g.first = offset;
  grouplist[g.entry].first = offset;
}

void groupoide::unassignall()
{
  resetting = 1;
  for (uint32_t i = 0; i <= G && grouplist != nullptr; ++i)
    grouplist[i].info->clearinfo();
  for (uint32_t o = 0; o < n; ++o) {
    objects[o] = static_cast<uint16_t>(o);
    positions[o] = static_cast<uint16_t>(o);
    groupof[o] = G;
  }
  for (uint32_t i = 0; i <= G && groups != nullptr; ++i) {
    group& g = groups[i];
    g.entry = static_cast<uint16_t>(i);
    g.count = 0;
    g.number = static_cast<uint16_t>(i);
    g.first = nofirst;
    g.positionbase = 0;
    g.injected = 0;
    g.changed = 0;
    groupcontents& e = grouplist[i];
    e.number = static_cast<uint16_t>(i);
    e.first = nofirst;
    e.hash = 0;
    e.info->entry = &e;
  }
  if (groups != nullptr) {
    phantom().count = n;
    setfirst(phantom(), 0);
  }
  k = 0;
  resetting = 0;
}

uint8_t groupoide::reversegroups(uint16_t a, uint16_t b)
{
  if (a >= k || b >= k)
    return notinorder;
  if (a == b)
    return 0;
  // The positions a + i and a + length - 1 - i exchange their groups; then
  // the stretches are laid out again in the new order, each as it was
  // inside. One pass over the objects, however long the reversed stretch.
  uint32_t length = (b + k - a) % k + 1u;
  for (uint32_t i = 0; i < length / 2; ++i)
    std::swap(grouplist[(a + i) % k], grouplist[(a + length - 1 - i) % k]);
  uint32_t used = 0;
  for (uint32_t p = 0; p < k; ++p)
    used += groupat(static_cast<uint16_t>(p)).count;
  std::vector<uint16_t> before(objects, objects + used);
  uint16_t at = 0;
  for (uint32_t p = 0; p < k; ++p) {
    group& g = groupat(static_cast<uint16_t>(p));
    if (g.count > 0)
      std::copy_n(before.data() + g.first, g.count, objects + at);
    g.first = at;
    at = static_cast<uint16_t>(at + g.count);
  }
  relink(0, k);
  return 1;
}

void groupoide::objectgroupmap(uint16_t* array) const
{
  for (uint32_t o = 0; o < n; ++o)
    if (groupof[o] != G)
      array[o] = groups[groupof[o]].entry;
  const group& pool = phantom();
  for (uint32_t j = 0; j < pool.count; ++j)
    array[objects[pool.first + j]] = static_cast<uint16_t>(k + j);
}

uint16_t groupoide::groupnumbering(uint16_t* array) const
{
  std::vector<uint16_t> numbers(G + 1u, nogroup);
  uint16_t next = 0;
  for (uint32_t o = 0; o < n; ++o) {
    uint16_t& number = numbers[groupof[o]];
    if (number == nogroup)
      number = next++;
    array[o] = number;
  }
  return n;
}

void groupoide::listgroups() const
{
  txtwrite(0xFFFF, "%u groups: ", k);
  for (uint32_t p = 0; p < k; ++p) {
    const group& g = groupat(static_cast<uint16_t>(p));
    txtwrite(0xFFFF00, "G%u(id%u):", p, g.number);
    for (uint32_t j = 0; j < g.count; ++j)
      txtwrite(0, " %u", objects[g.first + j]);
    txtwrite(0, "; ");
  }
  const group& pool = phantom();
  txtwrite(0xFFFF00, " G%u(Phantom):", G);
  for (uint32_t j = 0; j < pool.count; ++j)
    txtwrite(0, " %u", objects[pool.first + j]);
  txtwrite(0, "\n");
}

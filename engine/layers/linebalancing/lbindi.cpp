// The line-balancing solution: the group-level cycle test, station order
// and repair.
#include "engine/layers/linebalancing/lbindi.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/framework/fitness.h"
#include "engine/layers/linebalancing/cyclescratch.h"
#include "engine/linefile/linetables.h"

// Treats each station and each unassigned operation as a node, and looks for precedence cycles
// between nodes so that the stations can be put in line order. While an operation is being placed,
// levelsfor caches what CheckCycles computes through longestlevels. For a whole grouping,
// cyclenodes peels nodes, emptycyclestations empties stations that stay, and wsassign numbers the
// stations. Node numbers depend on the current grouping, so CheckCycles and cyclenodes fill nodeof
// anew. The work arrays belong to the calling thread and are shared by these methods, so a nested
// call may overwrite marks or nodeof.
lbindi::lbindi()
{
  objsize = sizeof(lbindi);
  localsearch = 0;
}

individual* lbindi::create() { return new lbindi; }

void lbindi::destroy() { delete this; }

FITTYPE* lbindi::evaluate() { return bpindi::evaluate(); }

bool lbindi::initialize(int32_t)
{
  unassignall();
  reinsert();
  return true;
}

void lbindi::printsummary(int32_t highlight)
{
  txtwrite(highlight != 0 ? stylebold : 0, "%f", dvalue(fitness));
}

void lbindi::printgroups() { bpindi::printgroups(); }

bool lbindi::exchangeindi(individual* other) { return tradegrouping(other, typeid(lbindi)); }

// An operation taken out becomes a node of its own. With a predecessor and a successor both still
// in station 3, that station would have to come before and after the node, which is a cycle.
bool lbindi::mayleavegroup(uint16_t object)
{
  uint16_t g = groupof[object];
  if (g == G)
    return true;
  const precedence& preds = predlist[object];
  const precedence& succs = succlist[object];
  bool haspred = std::any_of(preds.numbers, preds.numbers + preds.count, [&](uint16_t x) { return groupof[x] == g; });
  if (!haspred)
    return true;
  return !std::any_of(succs.numbers, succs.numbers + succs.count, [&](uint16_t x) { return groupof[x] == g; });
}

void lbindi::beforefindgroup(uint16_t) { invalidatelevels(); }

void lbindi::invalidatelevels()
{
  predlevelsvalid = 0;
  succlevelsvalid = 0;
}

cyclescratch& lbindi::levelsfor(uint16_t object, bool predecessors)
{
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  if (predecessors) {
    // The levels sit in the thread's scratch but the flag sits in the individual, so the flag
    // alone is not enough: another individual or object handled on this thread may have replaced
    // the levels.
    if (predlevelsvalid == 0 || scratch.predowner != id || scratch.predobject != object) {
      CheckCycles(predlist, object, scratch.predlevels.data());
      predlevelsvalid = 1;
      scratch.predowner = id;
      scratch.predobject = object;
    }
  } else if (succlevelsvalid == 0 || scratch.succowner != id || scratch.succobject != object) {
    CheckCycles(succlist, object, scratch.succlevels.data());
    succlevelsvalid = 1;
    scratch.succowner = id;
    scratch.succobject = object;
  }
  return scratch;
}

const uint16_t* lbindi::nodeobjects(uint16_t node, uint16_t& count) const
{
  if (node < k) {
    const group& g = groupat(node);
    count = g.count;
    return objects + g.first;
  }
  // Each unassigned operation is a node of one: with k = 4, node 6 is entry 2 of the pool.
  count = 1;
  return objects + phantom().first + (node - k);
}

template <typename F>
void lbindi::foreachedge(uint16_t node, const precedence* relation, const uint16_t* nodeof, F&& visit) const
{
  uint16_t members = 0;
  const uint16_t* objectlist = nodeobjects(node, members);
  for (uint16_t j = 0; j < members; ++j) {
    const precedence& neighbours = relation[objectlist[j]];
    for (uint16_t e = 0; e < neighbours.count; ++e) {
      uint16_t next = nodeof[neighbours.numbers[e]];
      // Edges inside a node say nothing about the order between nodes. Parallel edges are not
      // merged: two operations tied to the same station give two visits, and longestlevels counts
      // both up and down again.
      if (next != node)
        visit(next);
    }
  }
}

uint16_t lbindi::reachgroups(const uint16_t* list, uint16_t count, const precedence* relation,
                             const uint16_t* nodeof, const uint8_t* marks, uint16_t* output)
{
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  uint8_t* own = scratch.marks.data();
  uint32_t nodes = k + phantom().count;
  if (marks != nullptr)
    std::copy_n(marks, nodes, own);
  else
    std::fill_n(own, nodes, 0);
  uint16_t written = 0;
  for (uint16_t i = 0; i < count; ++i)
    foreachedge(list[i], relation, nodeof, [&](uint16_t reached) {
      if (own[reached] == 0) {
        own[reached] = 1;
        output[written++] = reached;
      }
    });
  return written;
}

bool lbindi::CheckCycles(const precedence* relation, uint16_t object, uint16_t* levels)
{
  // The object must not be in a group yet.
  if (groupof[object] != G) {
    txtwrite(stylered, "Source object %u already assigned to gID %u.\n", object, groupof[object]);
    fatalexit(-1);
  }
  // Every level starts at 0; each object is mapped to its group's node,
  // an unassigned object to a node of its own.
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  uint16_t nodes = static_cast<uint16_t>(k + phantom().count);
  std::fill_n(levels, nodes, 0);
  uint16_t* nodeof = scratch.nodeof.data();
  objectgroupmap(nodeof);

  // The nodes of the object's own neighbours.
  uint16_t* frontier = scratch.frontier.data();
  uint16_t* reached = scratch.reached.data();
  uint8_t* marks = scratch.marks.data();
  std::fill_n(marks, nodes, 0);
  uint16_t count = 0;
  const precedence& own = relation[object];
  for (uint16_t e = 0; e < own.count; ++e) {
    uint16_t node = nodeof[own.numbers[e]];
    // Several neighbours in one station give one frontier entry; a repeated node would upset the
    // count by which longestlevels recognises a cycle.
    if (marks[node] == 0) {
      marks[node] = 1;
      frontier[count++] = node;
    }
  }

  // The levels are the longest paths from these nodes: computed in one
  // topological pass over the nodes they reach. Only a cycle among those
  // nodes (a grouping that is not sound) takes the level-by-level walk,
  // which meets it and reports it.
  if (longestlevels(relation, nodeof, frontier, count, levels))
    return false;
  // Each step starts with clear marks, so a node can be met again and takes the later level. A
  // path without a cycle passes a node once and stays below level n, so reaching n proves a cycle.
  for (uint32_t level = 1;; ++level) {
    if (count == 0)
      return false;
    for (uint16_t i = 0; i < count; ++i)
      levels[frontier[i]] = static_cast<uint16_t>(level);
    if (level >= n)
      break;
    count = reachgroups(frontier, count, relation, nodeof, nullptr, reached);
    std::swap(frontier, reached);
  }

  // A cycle.
  logcycle(object, levels, nodes);
  return true;
}

// Releases a node only after every edge into it has been followed. Say the object has predecessors
// in stations 0 and 1, and station 1 also needs station 0: both start at level 1, station 0 waits
// on one edge, station 1 is taken first and raises it to 2.
bool lbindi::longestlevels(const precedence* relation, const uint16_t* nodeof, const uint16_t* first,
                           uint16_t count, uint16_t* levels)
{
  cyclescratch& scratch = cyclescratchofthread();
  uint16_t* reached = scratch.reached.data();
  uint16_t* indegree = scratch.indegree.data();
  uint8_t* marks = scratch.marks.data();
  uint16_t nodes = static_cast<uint16_t>(k + phantom().count);
  // Every node reached from the first ones, with its edges from reached nodes.
  std::fill_n(marks, nodes, 0);
  uint16_t total = 0;
  for (uint16_t i = 0; i < count; ++i) {
    marks[first[i]] = 1;
    indegree[first[i]] = 0;
    reached[total++] = first[i];
  }
  // The array is list and queue at once: total grows inside the visit, so the loop also expands
  // the nodes found on the way.
  for (uint16_t i = 0; i < total; ++i)
    foreachedge(reached[i], relation, nodeof, [&](uint16_t next) {
      if (marks[next] == 0) {
        marks[next] = 1;
        indegree[next] = 0;
        reached[total++] = next;
      }
      ++indegree[next];
    });
  // Longest paths in topological order; the first nodes have level 1.
  for (uint16_t i = 0; i < count; ++i)
    levels[first[i]] = 1;
  uint16_t* ready = scratch.ready.data();
  uint16_t readycount = 0;
  for (uint16_t i = 0; i < total; ++i)
    if (indegree[reached[i]] == 0)
      ready[readycount++] = reached[i];
  uint16_t done = 0;
  while (readycount > 0) {
    uint16_t node = ready[--readycount];
    ++done;
    uint16_t level = levels[node];
    foreachedge(node, relation, nodeof, [&](uint16_t next) {
      if (levels[next] < level + 1)
        levels[next] = static_cast<uint16_t>(level + 1);
      if (--indegree[next] == 0)
        ready[readycount++] = next;
    });
  }
  // Nodes on a cycle, or reached through one, keep an edge that is not followed, so done stays
  // below total. The levels are then partial and are cleared for the walk in CheckCycles.
  if (done == total)
    return true;
  std::fill_n(levels, nodes, 0);
  return false;
}

void lbindi::logcycle(uint16_t object, const uint16_t* levels, uint16_t nodes)
{
  txtwrite(stylered, "Cycle:\n");
  listgroups();
  for (uint16_t node = 0; node < nodes; ++node) {
    if (node == k)
      txtwrite(0xFFFF, " Phantom:");
    txtwrite(0, " G%u:", node);
    txtwrite(levels[node] != 0 ? stylebold : 0, "%u", levels[node]);
  }
  txtwrite(0, "\n");
  txtwrite(stylebold, "Cycle detected wrt object %u.\n", object);
  uint16_t left = cyclenodes(cyclescratchofthread().peeled.data());
  if (left != 0)
    txtwrite(stylebold, "There are %u groups in cycle.\n", left);
  else
    txtwrite(stylebold, "CheckCycles saw NO cycle.\n");
}

uint16_t lbindi::cyclenodes(uint8_t* marks)
{
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  uint16_t nodes = static_cast<uint16_t>(k + phantom().count);
  uint16_t* nodeof = scratch.nodeof.data();
  objectgroupmap(nodeof);
  std::fill_n(marks, nodes, 0);
  uint16_t left = nodes;
  bool removed = true;
  // A removal counts at once for later nodes of the same pass. Nodes 0, 1, 2 that must come in
  // that order go in one pass; in the reverse order they take three. One more pass then finds
  // nothing and ends the loop.
  while (removed) {
    removed = false;
    for (uint16_t node = 0; node < nodes; ++node) {
      if (marks[node] != 0)
        continue;
      uint16_t members = 0;
      const uint16_t* objectlist = nodeobjects(node, members);
      bool blocked = false;
      for (uint16_t j = 0; j < members && !blocked; ++j) {
        const precedence& preds = predlist[objectlist[j]];
        for (uint16_t e = 0; e < preds.count; ++e) {
          uint16_t before = nodeof[preds.numbers[e]];
          if (before != node && marks[before] == 0) {
            blocked = true;
            break;
          }
        }
      }
      if (!blocked) {
        marks[node] = 1;
        --left;
        removed = true;
      }
    }
  }
  return left;
}

bool lbindi::emptycyclestations(bool spareinjected)
{
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  uint8_t* peeled = scratch.peeled.data();
  // Every round empties one station, so the loop ends after k rounds at most.
  while (cyclenodes(peeled) > 0) {
    uint16_t found = nogroup;
    if (k > 0) {
      uint16_t start = static_cast<uint16_t>(drawbelow(k));
      // With spareinjected, round 0 passes over injected stations and round 1 accepts them;
      // without it the search begins at round 1. From start 3 with k = 5, the positions tried are
      // 3, 4, 0, 1, 2.
      for (int round = spareinjected ? 0 : 1; round < 2 && found == nogroup; ++round)
        for (uint16_t i = 0; i < k && found == nogroup; ++i) {
          uint16_t p = static_cast<uint16_t>((start + i) % k);
          if (peeled[p] == 0 && (round == 1 || groupat(p).injected == 0))
            found = p;
        }
    }
    if (found == nogroup) {
      txtwrite(stylered, "Can't find cycle.\n");
      return false;
    }
    // Emptying changes the nodes, so peeled is out of date until the loop condition fills it
    // again.
    groupat(found).emptygroup();
  }
  return true;
}

void lbindi::repairchild()
{
  // Comes first because the test in canput assumes that the stations are free of cycles: it can
  // keep a grouping sound but not make it so.
  emptycyclestations(false);
  bpindi::repairchild();
}

bool lbindi::cyclefree()
{
  cyclescratch& scratch = cyclescratchofthread();
  scratch.reserve(n);
  return cyclenodes(scratch.peeled.data()) == 0;
}

// Each round numbers the first station that waits for no other. With three stations where position
// 0 needs position 2, position 1 gets 0, position 2 gets 1 and position 0 gets 2, so table becomes
// 2, 0, 1.
bool lbindi::wsassign(int32_t* table)
{
  std::fill_n(table, k, -1);
  bool all = true;
  for (uint16_t round = 0; round < k; ++round) {
    bool numbered = false;
    for (uint16_t p = 0; p < k && !numbered; ++p) {
      if (table[p] != -1)
        continue;
      const group& g = groupat(p);
      bool free = true;
      for (uint16_t j = 0; j < g.count && free; ++j) {
        const precedence& preds = predlist[objects[g.first + j]];
        for (uint16_t e = 0; e < preds.count; ++e) {
          uint16_t before = groupof[preds.numbers[e]];
          // An unassigned predecessor has no station yet and holds nothing back.
          if (before == G)
            continue;
          uint16_t at = groups[before].entry;
          if (at != p && table[at] == -1) {
            free = false;
            break;
          }
        }
      }
      if (free) {
        table[p] = round;
        numbered = true;
      }
    }
    // Once a round numbers nothing, the later rounds meet the same state and fail too.
    all = all && numbered;
  }
  return all;
}

bool lbindi::sortworkstations(std::vector<uint16_t>& objectstation, std::vector<uint16_t>& stationgroup)
{
  std::vector<int32_t> table(k + 1u);
  // The outputs are written only after this test, so a failure leaves them as they were.
  if (!wsassign(table.data()))
    return false;
  objectstation.assign(n, 0);
  stationgroup.resize(k);
  for (uint16_t p = 0; p < k; ++p) {
    // Inverts table: 2, 0, 1 turns into 1, 2, 0, the position of the group at each place in line.
    stationgroup[static_cast<uint16_t>(table[p])] = p;
    const group& g = groupat(p);
    for (uint16_t j = 0; j < g.count; ++j)
      objectstation[objects[g.first + j]] = static_cast<uint16_t>(table[p]);
  }
  return true;
}

/*
 * Drives the group operations of a grouping on small toy problems and judges them by what they
 * leave behind: the order of the groups in use, the order of the unassigned pool, the answered
 * flags and the fill kept by a group's info. The random test predicts each object move with
 * expectedflags before making it, and an empty string from checkgrouping means the structure is
 * consistent. The table tests rebuild their grouping before each row, so no row depends on the one
 * before. groups[] takes a fixed record number while groupat() takes a position in the order, and
 * the two differ once groups have moved.
 */
#include "engine/framework/groups.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/api/runflags.h"
#include "engine/framework/randomstate.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyproblem.h"

namespace {

// There is no answer for equal arguments because an object stands in a group once.
int descending(uint16_t a, uint16_t b) { return a > b ? -1 : 1; }

using grouplist = std::vector<std::vector<uint16_t>>;
using objectlist = std::vector<uint16_t>;

uint32_t fillof(const group& g) { return static_cast<toyinfo*>(g.info())->fill; }

// The flags a move of `o` into `target` must answer, read off the grouping
// before the move.
uint8_t expectedflags(const groupoide& x, uint16_t o, const group& target)
{
  // The record number, not the position in the order. The pool is the record numbered G, so an
  // object leaving it is reported as fromunassigned and closes nothing, even when it was the last
  // one there.
  uint16_t s = x.groupof[o];
  if (s == target.number)
    return 0;
  uint8_t flags = 0;
  if (s == x.G)
    flags |= fromunassigned;
  else if (x.groups[s].count == 1)
    flags |= groupclosed;
  if (target.count == 0 && target.number != x.G)
    flags |= groupopened;
  return flags;
}

// A long seeded sequence of every group operation on a toy problem; every
// invariant is checked after each one, and the answers of the object moves
// against what the grouping said before.
TEST(Groups, EveryInvariantHoldsOverALongRandomSequence)
{
  std::vector<uint32_t> sizes;
  for (uint32_t o = 0; o < 23; ++o)
    sizes.push_back(1 + (o * 7) % 9);
  toyproblem toy(sizes, 12, 9);
  toyptr x = toy.make();
  toyptr mate = toy.make();
  toyptr child1 = toy.make();
  toyptr child2 = toy.make();
  // Two generators are in play: this seed feeds the engine's own random operations, pick chooses
  // the operations and operands. Both are fixed, so a failure comes back at the step number that
  // the trace names.
  threadseeds[0] = 4711;
  x->reinsert();
  mate->reinsert();
  std::mt19937 pick(20240611);
  auto below = [&pick](uint32_t m) { return static_cast<uint32_t>(pick() % m); };

  for (int step = 0; step < 20000; ++step) {
    uint32_t op = below(14);
    SCOPED_TRACE(testing::Message() << "step " << step << " operation " << op);
    uint16_t o = static_cast<uint16_t>(below(x->n));
    switch (op) {
    case 0:
    case 1: {
      // Into a group in use, the next one to open, any empty group or the pool.
      group& target = below(4) == 0 ? x->groups[below(x->G + 1u)] : x->groupat(static_cast<uint16_t>(below(x->k + 1u)));
      uint8_t expected = expectedflags(*x, o, target);
      uint32_t k = x->k;
      uint8_t flags = op == 0 ? target.insertobject(o) : target.moveobject(o);
      ASSERT_EQ(flags, expected);
      ASSERT_EQ(x->groupof[o], target.number);
      // Both flags can be set at once: the only object of one group moved into an empty one gives
      // k + 1 - 1, so k stays as it was.
      ASSERT_EQ(x->k, k + ((flags & groupopened) ? 1 : 0) - ((flags & groupclosed) ? 1 : 0));
      break;
    }
    case 2: x->groups[below(x->G + 1u)].emptygroup(); break;
    case 3: {
      group& g = x->groups[below(x->G + 1u)];
      uint16_t position = static_cast<uint16_t>(below(x->k + 1u));
      // Groups in use have entries 0 to k - 1; unused groups and the phantom lie at k or beyond.
      // The draw of position includes k itself, so the refusal is exercised as well as the move.
      bool inorder = position < x->k && g.entry < x->k;
      uint8_t expected = !inorder ? notinorder : g.entry == position ? 0 : 1;
      ASSERT_EQ(g.movegroup(position), expected);
      if (inorder) {
        ASSERT_EQ(g.entry, position);
      }
      break;
    }
    case 4: x->reversegroups(static_cast<uint16_t>(below(x->k + 1u)), static_cast<uint16_t>(below(x->k + 1u))); break;
    case 5: x->groups[below(x->G + 1u)].sortobjects(below(2) == 0 ? ascendingobjects : descending); break;
    case 6:
      // Kept rare, about 29 times in the 20000 steps (one in 14, then one in 50), so that the
      // grouping has time to grow between two complete resets.
      if (below(50) == 0)
        x->unassignall();
      break;
    case 7: x->reinsert(); break;
    case 8: x->mutate(); break;
    case 9: x->invert(); break;
    case 10:
      x->crossover(mate.get(), child1.get(), child2.get());
      ASSERT_EQ(checkgrouping(*child1), "");
      ASSERT_EQ(checkgrouping(*child2), "");
      mate->copyindi(below(2) == 0 ? child1.get() : child2.get());
      break;
    case 11:
      child1->copyindi(x.get());
      ASSERT_EQ(checkgrouping(*child1), "");
      ASSERT_EQ(groupsof(*child1), groupsof(*x));
      break;
    case 12: mate->mutate(); break;
    case 13:
      // Hashes cached now must follow every later change.
      x->genotypehash();
      mate->genotypehash();
      // partitionof serves as the reference that uses no hash. A change that left a stale hash
      // behind would make samegenotype disagree with it here.
      ASSERT_EQ(x->samegenotype(mate.get()), partitionof(*x) == partitionof(*mate));
      break;
    }
    ASSERT_EQ(checkgrouping(*x), "");
    ASSERT_EQ(checkgrouping(*mate), "");
  }
}

struct movecase {
  const char* name;
  uint16_t object;
  int target; // position in the group order; -1 the phantom group
  // Sum of fromunassigned (1), groupclosed (2) and groupopened (4). Moving object 2, alone in its
  // group, to the unused position 3 closes one group and opens another: 2 + 4 = 6.
  uint8_t flags;
  grouplist after;
  objectlist unassigned;
};

// Start: positions 0 {0,1}, 1 {2}, 2 {3,4}; 5, 6, 7 unassigned; G = 5.
const movecase movecases[] = {
    {"unassigned into the next group to open", 5, 3, 5, {{0, 1}, {2}, {3, 4}, {5}}, {6, 7}},
    {"unassigned into a group in use", 5, 0, 1, {{0, 1, 5}, {2}, {3, 4}}, {6, 7}},
    {"last object into a group in use", 2, 0, 2, {{0, 1, 2}, {3, 4}}, {5, 6, 7}},
    {"last object into the next group: k unchanged", 2, 3, 6, {{0, 1}, {3, 4}, {2}}, {5, 6, 7}},
    {"between groups in use", 0, 2, 0, {{1}, {2}, {3, 4, 0}}, {5, 6, 7}},
    {"backwards between groups in use", 4, 0, 0, {{0, 1, 4}, {2}, {3}}, {5, 6, 7}},
    {"already in the group", 0, 0, 0, {{0, 1}, {2}, {3, 4}}, {5, 6, 7}},
    {"back to the pool", 3, -1, 0, {{0, 1}, {2}, {4}}, {5, 6, 7, 3}},
    {"last object back to the pool", 2, -1, 2, {{0, 1}, {3, 4}}, {5, 6, 7, 2}},
    {"unassigned into the pool", 6, -1, 0, {{0, 1}, {2}, {3, 4}}, {5, 6, 7}},
    {"into an empty group that is not next", 6, 4, 5, {{0, 1}, {2}, {3, 4}, {6}}, {5, 7}},
};

TEST(Groups, InsertAndMoveAnswerTheirFlagsAndOnlyInsertTellsTheInfo)
{
  toyproblem toy({1, 2, 3, 4, 5, 6, 7, 8}, 100, 5);
  toyptr x = toy.make();
  for (bool insert : {true, false})
    for (const movecase& c : movecases) {
      SCOPED_TRACE(testing::Message() << c.name << (insert ? " (insertobject)" : " (moveobject)"));
      buildgrouping(*x, {{0, 1}, {2}, {3, 4}});
      group& target = c.target < 0 ? x->phantom() : x->groupat(static_cast<uint16_t>(c.target));
      uint32_t fillbefore = fillof(target);
      // Has to be read before the call, which changes groupof. An object already in the target
      // must not be added to the fill a second time.
      bool moves = x->groupof[c.object] != target.number;
      recordinghost host;
      EXPECT_EQ(insert ? target.insertobject(c.object) : target.moveobject(c.object), c.flags);
      EXPECT_EQ(checkgrouping(*x), "");
      EXPECT_EQ(groupsof(*x), c.after);
      EXPECT_EQ(unassignedof(*x), c.unassigned);
      // Object 5 has size 6, so insertobject raises the target's fill by 6 and moveobject by 0.
      // The phantom group follows the same rule: object 3 sent back to the pool by insertobject
      // adds 4 to the phantom's fill.
      uint32_t added = insert && moves ? toy.inst->sizes[c.object] : 0;
      EXPECT_EQ(fillof(target), fillbefore + added);
      std::string log = host.logtext();
      // With k = 3 the next group to open is at position 3. Opening position 4 skips it, which is
      // allowed but logged, and the opened group still ends up at position 3 in the order.
      if (c.target == 4)
        EXPECT_EQ(log, insert ? "Creating suboptimal group 4.\nRawCreating suboptimal group 4.\n"
                              : "RawCreating suboptimal group 4.\n");
      else
        EXPECT_EQ(log, "");
    }
}

TEST(Groups, MoveGroupAnswersAndKeepsTheOthersInOrder)
{
  // Answers are 1 for a move, 0 for a group already in place and 8 (notinorder) for a refusal that
  // changes nothing. In the first row {1, 2} goes from position 1 to 3, and {3} and {4, 5} each
  // slide one place forward to fill the gap.
  struct {
    const char* name;
    int position; // of the group to move; -1 the phantom group, -2 an unused group
    uint16_t to;
    uint8_t answer;
    grouplist after;
  } const cases[] = {
      {"forwards", 1, 3, 1, {{0}, {3}, {4, 5}, {1, 2}}},
      {"backwards to the front", 3, 0, 1, {{4, 5}, {0}, {1, 2}, {3}}},
      {"one step", 2, 1, 1, {{0}, {3}, {1, 2}, {4, 5}}},
      {"already there", 1, 1, 0, {{0}, {1, 2}, {3}, {4, 5}}},
      {"position not below k", 0, 4, 8, {{0}, {1, 2}, {3}, {4, 5}}},
      {"the phantom group", -1, 0, 8, {{0}, {1, 2}, {3}, {4, 5}}},
      {"an unused group", -2, 0, 8, {{0}, {1, 2}, {3}, {4, 5}}},
  };
  toyproblem toy({1, 1, 1, 1, 1, 1, 1}, 10, 6);
  toyptr x = toy.make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    buildgrouping(*x, {{0}, {1, 2}, {3}, {4, 5}});
    group& g = c.position == -1 ? x->phantom() : x->groupat(static_cast<uint16_t>(c.position == -2 ? 5 : c.position));
    EXPECT_EQ(g.movegroup(c.to), c.answer);
    EXPECT_EQ(checkgrouping(*x), "");
    EXPECT_EQ(groupsof(*x), c.after);
    EXPECT_EQ(unassignedof(*x), objectlist{6});
  }
}

TEST(Groups, EmptyGroupInTheMiddleKeepsTheOrderAndFrontsThePool)
{
  toyproblem toy({1, 2, 3, 4, 5, 6, 7, 8}, 100);
  toyptr x = toy.make();
  buildgrouping(*x, {{0, 1}, {4, 2, 3}, {5}, {6}});
  // The reference is to the group's record, not to position 1, so it still names the same group
  // after emptygroup has moved that record in the order.
  group& middle = x->groupat(1);
  middle.emptygroup();
  EXPECT_EQ(checkgrouping(*x), "");
  EXPECT_EQ(groupsof(*x), (grouplist{{0, 1}, {5}, {6}}));
  // The freed objects go in front of object 7, in the order they had in the group. Single objects
  // sent back by insertobject or moveobject are appended at the end instead.
  EXPECT_EQ(unassignedof(*x), (objectlist{4, 2, 3, 7}));
  EXPECT_EQ(fillof(middle), 0u);
  EXPECT_EQ(middle.entry, x->k) << "the emptied group is the next to open";

  // Nothing for the phantom group or an empty group.
  x->phantom().emptygroup();
  middle.emptygroup();
  EXPECT_EQ(groupsof(*x), (grouplist{{0, 1}, {5}, {6}}));
  EXPECT_EQ(unassignedof(*x), (objectlist{4, 2, 3, 7}));
}

TEST(Groups, ReverseGroupsWrapsAroundTheEndOfTheOrder)
{
  // The stretch runs forwards from a to b and continues at position 0 when a > b. For (2, 0) it
  // covers positions 2, 3, 4, 0 with groups 2, 3, 4, 0; writing them back as 0, 4, 3, 2 gives {2},
  // {1}, {0}, {4}, {3}. Position 5 is not below k = 5 and is refused.
  struct {
    uint16_t a, b;
    uint8_t answer;
    grouplist after;
  } const cases[] = {
      {2, 0, 1, {{2}, {1}, {0}, {4}, {3}}},
      {4, 1, 1, {{0}, {4}, {2}, {3}, {1}}},
      {1, 3, 1, {{0}, {3}, {2}, {1}, {4}}},
      {0, 4, 1, {{4}, {3}, {2}, {1}, {0}}},
      {3, 2, 1, {{0}, {4}, {3}, {2}, {1}}},
      {2, 2, 0, {{0}, {1}, {2}, {3}, {4}}},
      {5, 0, 8, {{0}, {1}, {2}, {3}, {4}}},
      {0, 5, 8, {{0}, {1}, {2}, {3}, {4}}},
  };
  toyproblem toy({1, 1, 1, 1, 1, 1}, 10);
  toyptr x = toy.make();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reversegroups(" << c.a << ", " << c.b << ")");
    buildgrouping(*x, {{0}, {1}, {2}, {3}, {4}});
    EXPECT_EQ(x->reversegroups(c.a, c.b), c.answer);
    EXPECT_EQ(checkgrouping(*x), "");
    EXPECT_EQ(groupsof(*x), c.after);
  }
}

TEST(Groups, UnassignAllPutsEveryRecordBackAtItsNumber)
{
  toyproblem toy({3, 3, 3, 3, 3, 3}, 6);
  toyptr x = toy.make();
  buildgrouping(*x, {{5, 2}, {0}, {3, 1}});
  // This mark and the hash cached on the next line give unassignall something to clear; without
  // them the zero checks below would prove little.
  x->groupat(1).injected = 1;
  x->genotypehash();
  x->unassignall();
  EXPECT_EQ(checkgrouping(*x), "");
  EXPECT_EQ(x->k, 0);
  EXPECT_EQ(unassignedof(*x), (objectlist{0, 1, 2, 3, 4, 5}));
  for (uint32_t i = 0; i <= x->G; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(x->groups[i].entry, i);
    EXPECT_EQ(x->grouplist[i].number, i);
    EXPECT_EQ(x->grouplist[i].hash, 0u);
    EXPECT_EQ(x->groups[i].injected | x->groups[i].changed, 0);
    EXPECT_EQ(fillof(x->groups[i]), 0u);
  }
}

TEST(Groups, ViewsOfTheGrouping)
{
  toyproblem toy({1, 2, 3, 4, 5, 6}, 100, 4);
  toyptr x = toy.make();
  buildgrouping(*x, {{3, 1}, {0}, {2}});
  EXPECT_EQ(unassignedof(*x), (objectlist{4, 5}));
  x->phantom().sortobjects(descending);
  EXPECT_EQ(unassignedof(*x), (objectlist{5, 4}));
  EXPECT_EQ(checkgrouping(*x), "");

  uint16_t map[6];
  x->objectgroupmap(map);
  // Assigned objects get their group's position. Unassigned ones count on from k = 3 by their
  // place in the pool, which was just sorted to 5, 4: object 5 gets 3 and object 4 gets 4.
  EXPECT_EQ(objectlist(map, map + 6), (objectlist{1, 0, 2, 0, 4, 3}));
  EXPECT_EQ(x->groupnumbering(map), 6);
  // Numbers are now given in order of each group's first object, so object 0 gets 0 and objects 1
  // and 3 share 1. The unassigned objects 4 and 5 share one number here, unlike in the map above.
  EXPECT_EQ(objectlist(map, map + 6), (objectlist{0, 1, 2, 1, 3, 3}));

  recordinghost host;
  x->listgroups();
  EXPECT_EQ(host.logtext(), "3 groups: G0(id0): 3 1; G1(id1): 0; G2(id2): 2;  G4(Phantom): 5 4\n");
  EXPECT_EQ(host.log()[1].style, 0xFFFF00u);
}

} // namespace

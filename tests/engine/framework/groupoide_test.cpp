/*
 * Checks the individual that stores a partition of objects into groups, with unassigned objects
 * kept in a phantom group numbered G. Toy problems with object sizes and a room per group supply
 * the instance; buildgrouping sets an exact partition, and checkgrouping, which answers an empty
 * string when all is consistent, is run after the operations that change one. From there the tests
 * follow hashing and comparison, the genotype code, injection and crossover, reinsertion, copying
 * and trading, and the printed texts. Several tests change process-wide settings and random seeds.
 */
#include "engine/framework/groupoide.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/randomstate.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyproblem.h"

namespace {

using grouplist = std::vector<std::vector<uint16_t>>;
using objectlist = std::vector<uint16_t>;

class GroupingIndividual : public testing::Test {
protected:
  // The run flags, the monitor setting and reinsertgroups outlive a test, so they are reset here;
  // a raised abort flag, for example, would cut short the reinsertions of later tests.
  void TearDown() override
  {
    clearrunflags();
    setmonitoravailable(0);
    reinsertgroups = 1;
  }
};

TEST_F(GroupingIndividual, PrepareTakesTheGroupCapacityFromTheInstance)
{
  // With n = 10, an estimate of 2 gives 3 * 2 = 6, while 5 gives 15 and is cut to 10. A limit wins
  // over an estimate and is not cut: 12 stays 12.
  struct {
    uint32_t limit, estimate;
    uint16_t G;
  } const cases[] = {
      {0, 0, 10}, // neither: n
      {4, 0, 4},  // the limit
      {12, 3, 12},
      {0, 2, 6},  // three times the estimate
      {0, 5, 10}, // but at most n
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", estimate " << c.estimate);
    toyproblem toy(std::vector<uint32_t>(10, 1), 5, c.limit, c.estimate);
    toyptr x = toy.make();
    EXPECT_EQ(x->n, 10);
    EXPECT_EQ(x->G, c.G);
    EXPECT_EQ(x->k, 0);
    EXPECT_EQ(checkgrouping(*x), "");
  }

  instance plain;
  toyproblem toy({1, 2}, 5);
  toyptr x = toy.make();
  EXPECT_FALSE(x->prepare(&plain)) << "a grouping individual needs a grouping instance";
  EXPECT_EQ(x->n, 0);
}

TEST(GroupingIndividualDeathTest, InformationThatCannotBeMadeEndsTheProcess)
{
  struct barreninfo : toyinfo {
    groupinfo* create() override { return nullptr; }
  };
  toyproblem toy({1, 2}, 5);
  // The barren template is installed inside the statement, which runs in a child process, so the
  // global template of the test program is unchanged.
  EXPECT_EXIT(
      {
        infotemplate = new barreninfo;
        toy.make();
      },
      testing::ExitedWithCode(255), "");
}

TEST_F(GroupingIndividual, HashAndComparisonIgnoreTheOrderOfGroupsAndObjects)
{
  toyproblem toy({1, 1, 1, 1, 1, 1, 1, 1}, 10);
  toyptr x = toy.make();
  toyptr y = toy.make();
  toyptr z = toy.make();
  buildgrouping(*x, {{0, 1, 2}, {3, 4}, {5}});
  buildgrouping(*y, {{5}, {4, 3}, {2, 0, 1}});
  // Objects 6 and 7 are unassigned; sorting them downwards gives the phantom group a different
  // order as well.
  y->phantom().sortobjects([](uint16_t a, uint16_t b) { return a > b ? -1 : 1; });
  buildgrouping(*z, {{0, 1}, {2, 3, 4}, {5}});
  ASSERT_NE(x->groupof[0], y->groupof[0]) << "the same partition under other group numbers";

  // These counters run on for the whole process, so the test looks at differences.
  unsigned long comparisons = genotypecomparisons, computations = hashcomputations, mismatches = hashmismatches;
  EXPECT_EQ(x->genotypehash(), y->genotypehash());
  // genotypehash has just left both hashes clean. Marking them dirty again forces the comparison
  // to compute each one, hence the 2 below; the comparison in the other direction must then add
  // none.
  x->hashdirty = 1;
  y->hashdirty = 1;
  EXPECT_TRUE(x->samegenotype(y.get()));
  EXPECT_EQ(genotypecomparisons - comparisons, 1u);
  EXPECT_EQ(hashcomputations - computations, 2u);
  EXPECT_EQ(x->hashdirty | y->hashdirty, 0);
  EXPECT_TRUE(y->samegenotype(x.get()));
  EXPECT_EQ(hashcomputations - computations, 2u) << "clean hashes are not computed again";

  EXPECT_NE(x->genotypehash(), z->genotypehash());
  // z also has three groups and two unassigned objects, so counts alone cannot tell it from x; the
  // mismatch counter shows that the hashes did.
  EXPECT_FALSE(x->samegenotype(z.get()));
  EXPECT_EQ(hashmismatches - mismatches, 1u);
}

TEST_F(GroupingIndividual, EqualHashesStillNeedTheSameUnassignedObjects)
{
  // Same k and the same number of unassigned objects, but object 2 is
  // unassigned in one and 3 in the other: the phantom group corresponds
  // only to the phantom group. The hashes are forced equal (a collision).
  toyproblem toy({1, 1, 1, 1}, 10);
  toyptr x = toy.make();
  toyptr y = toy.make();
  buildgrouping(*x, {{0, 1}, {2}});
  buildgrouping(*y, {{0, 1}, {3}});
  // The forced value holds just while the hash is marked clean; a dirty hash would be computed
  // again and would replace it.
  for (groupoide* i : {x.get(), y.get()}) {
    i->hash = 99;
    i->hashdirty = 0;
  }
  EXPECT_FALSE(x->samegenotype(y.get()));
  EXPECT_FALSE(y->samegenotype(x.get()));
  uint16_t code[5];
  y->encodegenotype(code);
  EXPECT_FALSE(x->samegenotypecode(code));
}

TEST_F(GroupingIndividual, GenotypeCodeRoundTrips)
{
  toyproblem toy({1, 1, 1, 1, 1, 1}, 10);
  toyptr x = toy.make();
  toyptr y = toy.make();
  buildgrouping(*x, {{0, 3}, {1}, {4, 2}});
  buildgrouping(*y, {{2, 4}, {3, 0}, {1}});
  // A code takes n + 1 words: the group count, then for object o the number of its group in word o
  // + 1. The unassigned object 5 therefore has G in word 6.
  uint16_t code[7];
  ASSERT_TRUE(x->encodegenotype(code));
  EXPECT_EQ(objectlist(code, code + 7), (objectlist{3, x->groupof[0], x->groupof[1], x->groupof[2], x->groupof[3],
                                                    x->groupof[4], x->G}));
  EXPECT_TRUE(x->samegenotypecode(code));
  // y holds the same partition built in another order, so the code must be matched by which
  // objects share a group and not by group number.
  EXPECT_TRUE(y->samegenotypecode(code));

  // Every altered code is one that some grouping of the same instance
  // encodes (its first word is its group count).
  struct change {
    uint16_t word, value;
  };
  // The second row writes words 2 and 4, which belong to objects 1 and 3: {0, 3}, {1} becomes {0,
  // 1}, {3}. Group count and group sizes stay the same, so just the membership gives it away.
  struct {
    const char* name;
    std::vector<change> changes;
  } const cases[] = {
      {"another group count", {{0, 4}}},
      {"objects 1 and 3 exchange groups", {{2, x->groupof[3]}, {4, x->groupof[1]}}},
      {"object 5 assigned", {{6, x->groupof[1]}}},
      {"objects 1 and 5 exchange assigned and unassigned", {{2, x->G}, {6, x->groupof[1]}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t other[7];
    std::copy_n(code, 7, other);
    for (const change& w : c.changes)
      other[w.word] = w.value;
    EXPECT_FALSE(y->samegenotypecode(other));
  }
}

// The position of the group holding exactly `members` in x's order, or -1.
int positionof(const groupoide& x, objectlist members)
{
  auto all = groupsof(x);
  // Both sides are sorted so that groups compare as sets. The wanted list is passed by value,
  // which leaves the caller's list alone.
  std::sort(members.begin(), members.end());
  for (size_t p = 0; p < all.size(); ++p) {
    std::sort(all[p].begin(), all[p].end());
    if (all[p] == members)
      return static_cast<int>(p);
  }
  return -1;
}

TEST_F(GroupingIndividual, InjectedSectionKeepsTheDonorsOrder)
{
  // A section whose first is greater than its last wraps round the end of the donor's order: from
  // 3 to 0 it is group 3 followed by group 0.
  struct {
    uint16_t first, last, position;
    grouplist section; // the donor's groups from first to last, circularly
  } const cases[] = {
      {1, 2, 1, {{2, 3}, {4, 5}}},
      {3, 0, 0, {{6, 7}, {0, 1}}},
      {2, 2, 3, {{4, 5}}},
      {0, 3, 2, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
  };
  toyproblem toy(std::vector<uint32_t>(8, 1), 10);
  toyptr donor = toy.make();
  toyptr receiving = toy.make();
  toyptr child = toy.make();
  buildgrouping(*donor, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  buildgrouping(*receiving, {{0, 2}, {1, 3}, {4, 6}, {5, 7}});
  // The same child serves every case, so inject has to replace whatever the previous one left in
  // it.
  for (uint8_t reinsertion : {0, 1})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "section " << c.first << " to " << c.last << " at " << c.position
                                      << (reinsertion ? " with" : " without") << " reinsertion");
      reinsertgroups = reinsertion;
      donor->inject(receiving.get(), child.get(), c.first, c.last, c.position);
      ASSERT_EQ(checkgrouping(*child), "");
      // The section's start is looked up and not taken from c.position; the check is that the
      // donor's groups follow one another from there.
      int start = positionof(*child, c.section[0]);
      ASSERT_GE(start, 0);
      for (size_t i = 0; i < c.section.size(); ++i) {
        EXPECT_EQ(positionof(*child, c.section[i]), start + static_cast<int>(i));
        EXPECT_EQ(child->groupat(static_cast<uint16_t>(start + i)).injected, 1);
      }
      EXPECT_EQ(child->parentgroups, 4);
      // Injected groups arrive complete and so count as kept whole; groups of the receiving parent
      // that lost nothing may add to the number.
      EXPECT_GE(child->keptwhole, c.section.size());
      EXPECT_EQ(child->fitdirty, 255);
      // Without reinsertion a group that lost objects to the section may stay as a smaller
      // remnant, so this check would not hold there.
      if (reinsertion) {
        // Groups that lost objects were dissolved: what is not injected is
        // a receiving parent's group as it was.
        auto whole = partitionof(*receiving);
        for (uint32_t p = 0; p < child->k; ++p) {
          const group& g = child->groupat(static_cast<uint16_t>(p));
          objectlist members(child->objects + g.first, child->objects + g.first + g.count);
          std::sort(members.begin(), members.end());
          if (g.injected == 0) {
            EXPECT_NE(std::find(whole.begin(), whole.end(), members), whole.end()) << "remnant at " << p;
          }
        }
      }
    }
}

TEST_F(GroupingIndividual, CrossoverChildrenArePartitionsMadeOfParentGroups)
{
  // The sizes run from 2 to 8 against a room of 14, so groups hold varying numbers of objects and
  // the random parents differ in their groups.
  std::vector<uint32_t> sizes;
  for (uint32_t o = 0; o < 30; ++o)
    sizes.push_back(2 + o % 7);
  toyproblem toy(sizes, 14);
  toyptr p1 = toy.make();
  toyptr p2 = toy.make();
  toyptr c1 = toy.make();
  toyptr c2 = toy.make();
  recordinghost host;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    // The seed fixes the random draws of this round, so a failure can be repeated from the seed in
    // the trace.
    threadseeds[0] = seed;
    // Emptying the parent and reinserting everything is how a random, valid partition is made.
    p1->unassignall();
    p1->reinsert();
    p2->unassignall();
    p2->reinsert();
    p1->crossover(p2.get(), c1.get(), c2.get());
    // The parents swap roles: the first child gets groups of p1 injected into p2's grouping, the
    // second the reverse.
    for (auto [child, donor, receiving] : {std::tuple{c1.get(), p1.get(), p2.get()}, {c2.get(), p2.get(), p1.get()}}) {
      ASSERT_EQ(checkgrouping(*child), "");
      auto donorgroups = partitionof(*donor);
      auto receivinggroups = partitionof(*receiving);
      for (uint32_t p = 0; p < child->k; ++p) {
        const group& g = child->groupat(static_cast<uint16_t>(p));
        objectlist members(child->objects + g.first, child->objects + g.first + g.count);
        std::sort(members.begin(), members.end());
        // The injected flag decides which parent a group must come from; a group mixed from both
        // would be found in neither list.
        auto& from = g.injected ? donorgroups : receivinggroups;
        EXPECT_NE(std::find(from.begin(), from.end(), members), from.end())
            << "group at " << p << (g.injected ? " is not a donor group" : " is not a receiving parent's group");
      }
    }
  }
  auto work = host.worktexts();
  // One text for each child in each of the 200 rounds.
  EXPECT_EQ(std::count(work.begin(), work.end(), "** Cross1"), 200);
  EXPECT_EQ(std::count(work.begin(), work.end(), "** Cross2"), 200);
}

TEST_F(GroupingIndividual, NoInjectableGroupLeavesTheReceivingParentsGrouping)
{
  toyproblem toy(std::vector<uint32_t>(6, 1), 10);
  toyptr donor = toy.make();
  toyptr receiving = toy.make();
  toyptr child = toy.make();
  buildgrouping(*donor, {{0, 1}, {2, 3}, {4, 5}});
  buildgrouping(*receiving, {{0, 2, 4}, {1, 3, 5}});
  toy.inst->injectable = false;
  // Reinsertion is switched off so that nothing else rearranges the child, and the groups can be
  // compared in their order as well as in their members.
  reinsertgroups = 0;
  recordinghost host;
  setmonitoravailable(1);
  donor->inject(receiving.get(), child.get(), 0, 1, 1);
  EXPECT_EQ(host.worktexts(), std::vector<std::string>{"No inject"});
  EXPECT_EQ(checkgrouping(*child), "");
  EXPECT_EQ(groupsof(*child), groupsof(*receiving));
}

TEST_F(GroupingIndividual, InjectGroupOpensTheNextGroupOrJoinsAnExistingOne)
{
  // Capacity 2 for 6 objects: once both groups are in use no group can open.
  toyproblem toy({1, 1, 1, 1, 1, 1}, 10, 2);
  toyptr x = toy.make();
  recordinghost host;
  setmonitoravailable(1);

  buildgrouping(*x, {{0, 1}});
  const uint16_t two[] = {2, 3};
  // Position 5 lies beyond the one group in use. The text reports it as requested, 5 with 1 group,
  // and the new group ends up directly after the existing one.
  uint16_t g = x->injectgroup(5, 2, two, nullptr);
  EXPECT_EQ(host.worktexts(), std::vector<std::string>{"** Inject at 5/1"});
  ASSERT_LT(g, x->G);
  EXPECT_EQ(x->groups[g].injected, 1);
  EXPECT_EQ(groupsof(*x), (grouplist{{0, 1}, {2, 3}}));

  // All groups in use: the objects join the group of the first one that
  // has a group, never the phantom group.
  const uint16_t mixed[] = {4, 1, 5};
  // Object 4 is unassigned and is passed over; object 1 sits with object 0, so 4 and 5 join that
  // group.
  g = x->injectgroup(0, 3, mixed, nullptr);
  ASSERT_EQ(checkgrouping(*x), "");
  ASSERT_LT(g, x->G);
  EXPECT_EQ(groupsof(*x), (grouplist{{0, 1, 4, 5}, {2, 3}}));

  buildgrouping(*x, {{0, 1}, {2, 3}});
  const uint16_t loose[] = {4, 5};
  // Neither object has a group to join and none can be opened, so both stay unassigned and the
  // call says so with nogroup.
  EXPECT_EQ(x->injectgroup(0, 2, loose, nullptr), nogroup);
  EXPECT_EQ(checkgrouping(*x), "");
  EXPECT_EQ(unassignedof(*x), (objectlist{4, 5}));
}

// Raises the abort flag when the fourth object is being placed.
class abortingindi : public toyindi {
public:
  int placed = 0;
  void beforefindgroup(uint16_t) override
  {
    // The test is for equality, so the flag is raised once: when the reinsertion is resumed, the
    // count goes on from 5 and does not abort it again.
    if (++placed == 4)
      abortflag = 1;
  }
};

TEST_F(GroupingIndividual, ReinsertUnderAbortLeavesAConsistentGrouping)
{
  toyproblem toy({3, 4, 5, 3, 4, 5, 3, 4}, 10);
  abortingindi x;
  toy.adopt(x);
  buildgrouping(x, {{0}});
  // Cleared after building, so that a set flag could come just from reinsert.
  x.fitdirty = 0;
  x.reinsert();
  EXPECT_EQ(checkgrouping(x), "");
  // Object 0 is placed beforehand, which leaves 7 to insert; four are placed before the abort
  // takes effect, and 7 - 4 = 3 remain.
  EXPECT_EQ(unassignedof(x).size(), 3u) << "the abort takes effect before the fifth object";
  EXPECT_EQ(x.fitdirty, 0) << "an aborted reinsertion does not mark the change";

  // With the flag lowered, a second call picks up the three objects left over and this time marks
  // the change.
  abortflag = 0;
  x.reinsert();
  EXPECT_EQ(checkgrouping(x), "");
  EXPECT_TRUE(unassignedof(x).empty());
  EXPECT_EQ(x.fitdirty, 255);
}

TEST_F(GroupingIndividual, ReinsertTriesEveryObjectOnce)
{
  // One group of room 10: a 6 and all four 1s always fit, whatever the
  // order of the draws, and only the other 6 is refused.
  toyproblem toy({6, 6, 1, 1, 1, 1}, 10, 1);
  toyptr x = toy.make();
  recordinghost host;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    threadseeds[0] = seed;
    host.clear();
    x->unassignall();
    x->reinsert();
    ASSERT_EQ(checkgrouping(*x), "");
    auto left = unassignedof(*x);
    ASSERT_EQ(left.size(), 1u);
    // The order of the draws decides which of the two 6s gets in: 6 + 4 * 1 fills the room of 10
    // exactly, and the second 6 is left out.
    EXPECT_EQ(toy.inst->sizes[left[0]], 6u);
    auto log = host.log();
    // A single line means the refused object was tried once and not drawn again.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "No grp for obj " + std::to_string(left[0]) + ".\n");
    EXPECT_EQ(log[0].style, 0x10000FFu);
  }
}

class stickyindi : public toyindi {
public:
  bool mayleavegroup(uint16_t) override { return false; }
};

TEST_F(GroupingIndividual, FindGroupAndRandomGroup)
{
  toyproblem toy({5, 5, 5, 5, 5}, 10);
  toyptr x = toy.make();
  EXPECT_EQ(x->randomgroup(), nogroup);
  // Every group is empty, so the object is offered the first one in the list.
  EXPECT_EQ(x->findgroup(0), x->grouplist[0].number) << "no group in use: the first of the list";

  // Object 4 fits nowhere: the next group to open. Object 0 is not offered
  // its own group.
  buildgrouping(*x, {{0, 1}, {2, 3}});
  // Two objects of size 5 fill a room of 10, so neither group can take object 4, and the third
  // entry is the next to open.
  EXPECT_EQ(x->findgroup(4), x->grouplist[2].number);
  buildgrouping(*x, {{0}, {2, 3}});
  // The first group has room, but it is the one object 0 is already in, and the second is full.
  // Object 4 on the next line may join object 0, since 5 + 5 = 10.
  EXPECT_EQ(x->findgroup(0), x->grouplist[2].number);
  EXPECT_EQ(x->findgroup(4), x->grouplist[0].number);

  stickyindi sticky;
  toy.adopt(sticky);
  buildgrouping(sticky, {{0}, {1}, {2}});
  uint32_t state = *sticky.randstate;
  // The groups of objects 0 and 2 both have room for object 1, so the refusal comes from
  // mayleavegroup and not from a lack of space.
  EXPECT_EQ(sticky.findgroup(1), nogroup);
  EXPECT_EQ(*sticky.randstate, state) << "no draw for an object that may not leave";
}

TEST_F(GroupingIndividual, CopyTakesTheGroupingInfosAndSizes)
{
  toyproblem toy({1, 2, 3, 4, 5, 6}, 20);
  toyptr x = toy.make();
  buildgrouping(*x, {{5, 1}, {0, 2, 4}});
  x->groupat(1).injected = 1;
  x->genotypehash();
  x->keptwhole = 3;

  // y is prepared for 2 objects and a capacity of 1, so the copy has to bring its storage up to 6
  // objects and 6 groups.
  toyproblem small({1, 1}, 5, 1);
  toyptr y = small.make();
  y->inst = toy.inst;
  y->copyindi(x.get());
  EXPECT_EQ(checkgrouping(*y), "");
  EXPECT_EQ(y->n, 6);
  EXPECT_EQ(y->G, 6);
  EXPECT_EQ(groupsof(*y), groupsof(*x));
  EXPECT_EQ(unassignedof(*y), unassignedof(*x));
  // The loop includes G because the phantom group has its own entry, with information and a hash
  // like the others.
  for (uint32_t i = 0; i <= x->G; ++i) {
    EXPECT_EQ(static_cast<toyinfo*>(y->grouplist[i].info)->fill, static_cast<toyinfo*>(x->grouplist[i].info)->fill);
    EXPECT_EQ(y->grouplist[i].hash, x->grouplist[i].hash);
    EXPECT_EQ(y->groups[i].injected, x->groups[i].injected);
  }
  EXPECT_EQ(y->keptwhole, 3);
  EXPECT_TRUE(y->samegenotype(x.get()));
}

// Everything a copy takes, as seen from outside: the grouping, the infos,
// the cached hashes and flags, the score and the operators.
struct copiedstate {
  grouplist groups;
  objectlist unassigned;
  std::vector<uint32_t> fills;
  std::vector<uint32_t> hashes;
  std::vector<uint8_t> injected;
  uint16_t keptwhole;
  double score;
  uint8_t fitdirty, hashdirty;
  uint32_t hash;
  int32_t lastop, previousop;
  float parentuse;
  // The defaulted comparison covers each member, so state added to the individual is tested once
  // it has a member here and stateof fills it.
  bool operator==(const copiedstate&) const = default;
};

copiedstate stateof(const groupoide& x)
{
  // A dirty hash is not copied: it counts for nothing.
  copiedstate s{groupsof(x),  unassignedof(x), {},     {},     {},         x.keptwhole,
                static_cast<Dfitness*>(x.fitness)->value, x.fitdirty, x.hashdirty,
                x.hashdirty == 0 ? x.hash : 0, x.lastop, x.previousop, x.parentuse};
  // The entries are read in list order up to and including the phantom group at G.
  for (uint32_t i = 0; i <= x.G; ++i) {
    s.fills.push_back(static_cast<toyinfo*>(x.grouplist[i].info)->fill);
    s.hashes.push_back(x.grouplist[i].hash);
    s.injected.push_back(x.groups[i].injected);
  }
  return s;
}

TEST_F(GroupingIndividual, ATradeLeavesEachWithWhatACopyOfTheOtherGives)
{
  // The two are made to differ in grouping, flags, score and operators: x has a clean hash, a
  // fitness and keptwhole set, y a parentuse of 2.5. A field the trade left behind would then
  // show.
  toyproblem toy({1, 2, 3, 4, 5, 6}, 20);
  toyptr x = toy.make();
  toyptr y = toy.make();
  buildgrouping(*x, {{5, 1}, {0, 2, 4}});
  x->groupat(1).injected = 1;
  x->genotypehash();
  x->keptwhole = 3;
  x->getfitness();
  x->setlastop(opmutated);
  buildgrouping(*y, {{3}, {0, 1}, {2, 4, 5}});
  y->parentuse = 2.5f;
  y->setlastop(opchild);
  // What copies give, made before the trade.
  toyptr likey = toy.make();
  toyptr likex = toy.make();
  // The trade overwrites both sides, so the expected results have to be copied out before it.
  likey->copyindi(y.get());
  likex->copyindi(x.get());

  // The second argument names the class whose data the trade covers; it must be the receiver's own
  // class, as the next test shows.
  ASSERT_TRUE(x->tradegrouping(y.get(), typeid(toyindi)));
  EXPECT_EQ(stateof(*x), stateof(*likey));
  EXPECT_EQ(stateof(*y), stateof(*likex));
  EXPECT_TRUE(x->samegenotype(likey.get()));
  EXPECT_EQ(checkgrouping(*x), "");
  EXPECT_EQ(checkgrouping(*y), "");
  // Both go on working on what they hold.
  x->groups[x->groupof[3]].emptygroup();
  // y now holds x's old grouping, in which object 3 was loose, and reinsertion places it. x holds
  // y's old one, where 3 was alone in its group, so emptying that group leaves just 3 unassigned.
  // Links still pointing at the former owner would show up in these checks.
  y->reinsert();
  EXPECT_EQ(checkgrouping(*x), "");
  EXPECT_EQ(checkgrouping(*y), "");
  EXPECT_EQ(unassignedof(*x), objectlist{3});
  EXPECT_EQ(unassignedof(*y), objectlist{});

  EXPECT_TRUE(x->tradegrouping(x.get(), typeid(toyindi))) << "a trade with itself changes nothing";
  EXPECT_EQ(checkgrouping(*x), "");
}

TEST_F(GroupingIndividual, ATradeThatCannotBeMadeChangesNothing)
{
  // This class adds no data, so its type alone is the reason for refusing it.
  struct othertoy : toyindi {
    individual* create() override { return new othertoy; }
  };
  toyproblem toy({1, 2, 3, 4, 5, 6}, 20);
  toyproblem fewer({1, 2, 3, 4, 5}, 20);
  toyproblem capped({1, 2, 3, 4, 5, 6}, 20, 3);
  toyptr x = toy.make();
  buildgrouping(*x, {{5, 1}, {0, 2, 4}});
  toyptr smaller = fewer.make();
  toyptr lesscapacity = capped.make();
  // Made directly and not through a problem, so it has had no preparation. The lists below leave
  // it out because it has no grouping to build or to record.
  toyptr unprepared(new toyindi);
  toyptr subclass(new othertoy);
  toy.adopt(*subclass);
  toyptr same = toy.make();
  for (toyindi* other : {smaller.get(), lesscapacity.get(), subclass.get(), same.get()})
    buildgrouping(*other, {{0, 1}});
  individual plain;

  struct {
    const char* what;
    individual* other;
    // Held by reference because std::type_info cannot be copied; the object a typeid of a type
    // refers to lives as long as the program.
    const std::type_info& whole;
  } const cases[] = {
      {"no individual", nullptr, typeid(toyindi)},
      {"fewer objects", smaller.get(), typeid(toyindi)},
      {"a smaller group capacity", lesscapacity.get(), typeid(toyindi)},
      {"not prepared", unprepared.get(), typeid(toyindi)},
      {"a class derived from the receiver's", subclass.get(), typeid(toyindi)},
      {"an individual that groups nothing", &plain, typeid(toyindi)},
      {"a receiver of a class other than the one whose data is known", same.get(), typeid(groupoide)},
  };
  // Partners are recorded as well as the receiver, since a trade given up halfway could damage
  // either side.
  copiedstate before = stateof(*x);
  std::vector<copiedstate> others;
  for (toyindi* other : {smaller.get(), lesscapacity.get(), subclass.get(), same.get()})
    others.push_back(stateof(*other));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(x->tradegrouping(c.other, c.whole));
    EXPECT_EQ(stateof(*x), before);
    EXPECT_EQ(checkgrouping(*x), "");
  }
  // The index relies on this list having the same order as the one that filled others.
  size_t i = 0;
  for (toyindi* other : {smaller.get(), lesscapacity.get(), subclass.get(), same.get()})
    EXPECT_EQ(stateof(*other), others[i++]);
  EXPECT_FALSE(x->exchangeindi(same.get())) << "a class that declares no trade of its own takes copies";
  // The reverse direction: here the receiver's own class is named correctly, but the partner is of
  // its base class, which is refused too.
  EXPECT_FALSE(subclass->tradegrouping(x.get(), typeid(othertoy)));
  EXPECT_EQ(stateof(*x), before);
}

TEST_F(GroupingIndividual, TextsOfTheGrouping)
{
  toyproblem toy({1, 1, 1, 1}, 10);
  toyptr x = toy.make();
  buildgrouping(*x, {{2, 0}, {1}});
  recordinghost host;
  x->showstatus(3);
  x->showstatus(0);
  EXPECT_EQ(host.statuses(),
            (std::vector<std::string>{"Gen 0. Individual 3. 2 groups.", "Gen 0. Age 0.       0 evals. 2 groups."}));
  x->printpopline(1);
  std::string line = host.logtext();
  // Just the end of the line is checked: the number of groups in brackets.
  EXPECT_EQ(line.substr(line.size() - 4), " (2)");

  char* text = nullptr;
  size_t size = 0;
  // The buffer and its size are dependable once the stream has been flushed or closed, and freeing
  // the buffer is left to the caller.
  std::FILE* file = open_memstream(&text, &size);
  x->fprintgenotype(file);
  std::fclose(file);
  // Groups and objects appear in the order they were built, and the unassigned object 3 is not
  // printed.
  EXPECT_STREQ(text, "Stmp: 2 0.  1. \n");
  std::free(text);
}

} // namespace

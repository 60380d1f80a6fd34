// Mappings between line-file and solver operations, reachability, and the
// station distances against a walk of every path.
#include "engine/product/oplists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "engine/product/tavutables.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/product/producttesting.h"

namespace {

TEST(OpLists, RowsAndSolverOperationsOfTheFullFixture)
{
  productfixture f;
  ASSERT_EQ(f.load(linetext("full.tsv")), -1);
  // Solver operations 0 to 4 hold rows 0, {1, 3}, 2, 4 and {5}.
  std::vector<uint16_t> out(8, 0xEEEE);
  // Solver operation 1 brings two rows, so three operations fill four entries, in the order asked:
  // {1, 3}, {5}, {0}.
  EXPECT_EQ(expandops(out, std::vector<uint16_t>{1, 4, 0}), 4u);
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 4), (std::vector<uint16_t>{1, 3, 5, 0}));
  // One number out of range voids the whole list: operation 2 exists, 5 lies past the last one,
  // and the answer is 0.
  EXPECT_EQ(expandops(out, std::vector<uint16_t>{2, 5}), 0u);
  std::vector<uint16_t> small(1);
  // The two rows of operation 1 don't fit into one entry, which gives 0 and not a partial count.
  EXPECT_EQ(expandops(small, std::vector<uint16_t>{1}), 0u);

  EXPECT_EQ(resolveoplist(out, std::vector<uint16_t>{4, 1, 5}), 3u);
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 3), (std::vector<uint16_t>{3, 1, 4}));
  // Row 3 is the second row of its link: no solver operation starts there.
  EXPECT_EQ(resolveoplist(out, std::vector<uint16_t>{0, 3}), 0u);
}

// Lists built from edges, for the walks below.
struct graph {
  std::vector<precedence> succs;
  std::vector<precedence> preds;

  explicit graph(uint32_t n) : succs(n), preds(n)
  {
    for (uint32_t i = 0; i < n; ++i) {
      succs[i].reserve(static_cast<uint16_t>(n));
      preds[i].reserve(static_cast<uint16_t>(n));
    }
  }
  // Both lists take the edge, so a walk over preds is the same graph read backwards.
  void edge(uint16_t a, uint16_t b)
  {
    succs[a].append(b);
    preds[b].append(a);
  }
};

TEST(OpLists, ReachClosureFindsEveryOperationOnce)
{
  graph g(6);
  g.edge(0, 1);
  g.edge(0, 2);
  g.edge(1, 3);
  g.edge(2, 3);
  g.edge(3, 4);
  std::vector<uint16_t> out(6);
  std::vector<uint8_t> marks;
  // Operation 3 is reached through 1 and through 2 but listed once, and the start itself is left
  // out. The order counts too: 1, 2, 3, 4 goes level by level, where a walk going deep first would
  // give 1, 3, 4, 2.
  uint32_t count = reachclosure(g.succs, 6, 0, out, marks);
  std::vector<uint16_t> found(out.begin(), out.begin() + count);
  EXPECT_EQ(found, (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(reachclosure(g.preds, 6, 4, out, marks), 4u);
  EXPECT_EQ(reachclosure(g.succs, 6, 5, out, marks), 0u);
}

// The attribute masks of the walks: 0 and 1 stand for two values of one
// group, 2 for "any".
class distancetables : public testing::Test {
protected:
  void SetUp() override
  {
    // These masks are globals, so the old values are kept for TearDown to put back; otherwise
    // later tests in the process would see the ones set here.
    saved_ = {groupmask[0], groupmask[1], groupmask[2], groupmask[3]};
    groupmask[0] = 7;
    groupmask[1] = 8 | 16;
    groupmask[2] = groupmask[3] = 0xFFFFFFFFu;
  }
  void TearDown() override
  {
    std::copy(saved_.begin(), saved_.end(), groupmask);
    std::fill(std::begin(opattribmask), std::end(opattribmask), 0u);
  }
  // Value 0 drops bit 16 and value 1 drops bit 8. And-ed together they leave nothing of
  // groupmask[1], so the two clash; equal values keep one bit, and "any" keeps whatever the other
  // has.
  static uint32_t mask(int value) { return value == 2 ? ~0u : ~0u & ~(value == 0 ? 16u : 8u); }

private:
  std::vector<uint32_t> saved_;
};

// Every path from the operation, walked one by one: the largest count of
// steps that cannot stay on a station, from 1.
uint8_t pathwalk(const graph& g, const std::vector<uint16_t>& neighbour, uint16_t from, uint16_t to)
{
  int best = 0;
  // Visited operations are not marked, so a cycle would recurse without end: the graph must be
  // acyclic.
  std::function<void(uint16_t, int)> walk = [&](uint16_t v, int depth) {
    if (v == to)
      best = std::max(best, depth);
    for (uint16_t e = 0; e < g.succs[v].count; ++e) {
      uint16_t a = g.succs[v].numbers[e];
      // The successor named in neighbour[v] costs a step even when the attributes agree.
      bool together = attributesmeet(opattribmask[v] & opattribmask[a]) && a != neighbour[v];
      walk(a, depth + (together ? 0 : 1));
    }
  };
  for (uint16_t e = 0; e < g.succs[from].count; ++e) {
    uint16_t a = g.succs[from].numbers[e];
    bool together = attributesmeet(opattribmask[from] & opattribmask[a]) && a != neighbour[from];
    // The count starts at 1, so a first step that can stay gives 1 and one that cannot gives 2.
    // That leaves 0 to mean that no path exists.
    walk(a, together ? 1 : 2);
  }
  return static_cast<uint8_t>(std::min(best, 255));
}

TEST_F(distancetables, StationDistancesAreTheLongestPaths)
{
  std::mt19937 rng(20240611);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const uint16_t n = static_cast<uint16_t>(4 + rng() % 7);
    graph g(n);
    // Edges between positions of a shuffled order.
    std::vector<uint16_t> order(n);
    for (uint16_t i = 0; i < n; ++i)
      order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    // Edges run only from an earlier to a later place in the order, which rules out cycles while
    // the operation numbers themselves stay unsorted.
    for (uint16_t a = 0; a < n; ++a)
      for (uint16_t b = a + 1; b < n; ++b)
        if (rng() % 3 == 0)
          g.edge(order[a], order[b]);
    std::vector<uint16_t> neighbour(n, tavunone);
    for (uint16_t i = 0; i < n; ++i) {
      opattribmask[i] = mask(static_cast<int>(rng() % 3));
      if (g.succs[i].count > 0 && rng() % 4 == 0)
        neighbour[i] = g.succs[i].numbers[rng() % g.succs[i].count];
    }
    stationdistance distance(g.succs, neighbour.data(), n);
    ASSERT_TRUE(distance.ordered());
    for (uint16_t i = 0; i < n; ++i) {
      std::vector<uint8_t> row(n, 0);
      distance(i, row.data());
      for (uint16_t j = 0; j < n; ++j)
        EXPECT_EQ(row[j], pathwalk(g, neighbour, i, j)) << i << " to " << j;
    }
  }
}

TEST_F(distancetables, DistancesSaturateAndCyclesAreRefused)
{
  const uint16_t n = 300;
  graph chain(n);
  for (uint16_t i = 0; i + 1 < n; ++i) {
    chain.edge(i, static_cast<uint16_t>(i + 1));
    // Values alternate along the chain, so each link joins two clashing operations and adds a
    // step.
    opattribmask[i] = mask(i % 2);
  }
  opattribmask[n - 1] = mask((n - 1) % 2);
  std::vector<uint16_t> none(n, tavunone);
  stationdistance distance(chain.succs, none.data(), n);
  std::vector<uint8_t> row(n, 0);
  distance(0, row.data());
  EXPECT_EQ(row[1], 2);
  EXPECT_EQ(row[200], 201);
  // The 299 steps would make 300, which wraps to 44 in a uint8_t; the distance has to stop at 255.
  EXPECT_EQ(row[299], 255);

  graph loop(3);
  loop.edge(0, 1);
  loop.edge(1, 2);
  loop.edge(2, 0);
  stationdistance cyclic(loop.succs, none.data(), 3);
  EXPECT_FALSE(cyclic.ordered());
}

}  // namespace

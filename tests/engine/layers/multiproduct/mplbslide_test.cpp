// The sliding local search: a property test over seeded random lines and
// random feasible groupings, and the exchange search against enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/framework/randomstate.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/layers/multiproduct/randomline.h"

namespace {

std::vector<uint16_t> groupsof(const mplbindi& x) { return {x.groupof, x.groupof + x.n}; }

TEST(MplbSlide, RandomLinesStayFeasible)
{
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const uint32_t n = 20 + (seed * 37) % 181;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " operations");
    randomline line = randomline::make(n, seed);
    mplbfixture run;
    ASSERT_EQ(run.loadline(line.text()), -1) << everything(run.host);
    mplbindi& x = run.member(0);
    const std::vector<std::vector<uint16_t>> start = line.grouping(seed * 7919u);
    place(x, start);
    ASSERT_EQ(line.check(x, false), "");
    ASSERT_EQ(x.k, start.size());
    std::vector<uint16_t> fixedat(n, 0);
    for (uint32_t o = 0; o < n; ++o)
      fixedat[o] = x.groupof[o];

    threadseeds[0] = seed;
    x.Localimprovement(1);
    EXPECT_EQ(line.check(x, true), "");
    EXPECT_LE(x.k, start.size());
    for (uint32_t o = 0; o < n; ++o) {
      if (line.fixed[o] != 0) {
        EXPECT_EQ(x.groupof[o], fixedat[o]) << "fixed operation " << o << " moved";
      }
    }
    std::vector<uint16_t> first = groupsof(x);

    // The same start and seed give the same result.
    place(x, start);
    threadseeds[0] = seed;
    x.Localimprovement(1);
    EXPECT_EQ(groupsof(x), first);
  }
}

// Five operations, one station each, in the order of their numbers.
std::string fivestations(const std::string& precedences)
{
  return "<OPERATION TABLE>\n0\tA\tA\tM\t1\n1\tB\tB\tM\t1\n2\tC\tC\tM\t1\n3\tD\tD\tM\t1\n4\tE\tE\tM\t1\n"
         "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n" +
         precedences + "</PRECEDENCE CONSTRAINTS>\n<WORKSTATION TABLE>\n0\tW\tM\t0\t10\t12\n</WORKSTATION TABLE>\n";
}

// The stations between S and the current one that S's block does not
// hold back move out of its way; the block keeps its order.
TEST(MplbReorderStations, TheBlockMovesNextToTheCurrentStation)
{
  struct {
    const char* name;
    std::string precedences;
    uint8_t direction;
    uint16_t current;
    uint16_t source;
    std::vector<uint16_t> expected; // the operations' stations, in line order
  } cases[] = {
      // S (0) before the current station (4): 1 follows 0, 3 follows 1;
      // 2 goes before the block.
      {"against the line", "1\t0\n3\t1\n", 1, 4, 0, {2, 0, 1, 3, 4}},
      // S (4) after the current station (0): 3 precedes 4, 1 precedes 3;
      // 2 goes behind the block.
      {"along the line", "4\t3\n3\t1\n", 0, 0, 4, {0, 1, 3, 4, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mplbfixture run;
    ASSERT_EQ(run.loadline(fivestations(c.precedences)), -1) << everything(run.host);
    mplbindi& x = run.member(0);
    place(x, {{0}, {1}, {2}, {3}, {4}});
    std::vector<uint16_t> order(5);
    std::vector<uint16_t> positions(x.G + 1u, 0);
    for (uint16_t p = 0; p < 5; ++p) {
      order[p] = x.groupof[p];
      positions[order[p]] = p;
    }
    EXPECT_EQ(x.reorderstations(x.groupof[c.current], x.groupof[c.source], c.direction, order.data(),
                                positions.data()),
              1);
    std::vector<uint16_t> along;
    for (uint16_t g : order)
      along.push_back(x.objects[x.groups[g].first]);
    EXPECT_EQ(along, c.expected);
    for (uint16_t p = 0; p < 5; ++p)
      EXPECT_EQ(positions[order[p]], p);
  }
}

// What an exchange does to the line, checked against the line alone: R
// (and X) from S into the current station, `sent` from it to S.
struct exchangecheck {
  const randomline& line;
  std::vector<int32_t> station;  // per operation: its station's position
  std::vector<std::vector<uint16_t>> stations;

  bool stationvalid(const std::vector<uint16_t>& ops) const
  {
    int64_t weight = 0;
    std::vector<int64_t> peaks(line.percents.size(), 0);
    for (uint16_t o : ops) {
      if (line.kinds[o] != line.kinds[ops[0]])
        return false;
      weight += line.weighted(o);
      for (size_t v = 0; v < peaks.size(); ++v)
        peaks[v] += line.in[o][v] != 0 ? line.times[o] : 0;
    }
    if (weight > line.cycle * 100)
      return false;
    for (int64_t p : peaks)
      if (ops.size() > 1 && p > line.peak)
        return false;
    return true;
  }

  // Whether the exchange keeps every station and every precedence.
  bool valid(int32_t cp, int32_t sp, const std::vector<uint16_t>& incoming, const std::vector<uint16_t>& sent) const
  {
    std::vector<int32_t> at = station;
    std::vector<std::vector<uint16_t>> after = stations;
    for (uint16_t o : sent) {
      if (line.fixed[o] != 0)
        return false;
      at[o] = sp;
    }
    for (uint16_t o : incoming)
      at[o] = cp;
    for (int32_t s : {cp, sp}) {
      after[static_cast<size_t>(s)].clear();
      for (uint32_t o = 0; o < line.n; ++o)
        if (at[o] == s)
          after[static_cast<size_t>(s)].push_back(static_cast<uint16_t>(o));
      if (!stationvalid(after[static_cast<size_t>(s)]))
        return false;
    }
    for (uint32_t o = 0; o < line.n; ++o)
      for (uint32_t q : line.preds[o])
        if (at[q] > at[o])
          return false;
    return true;
  }

  // The station's time as the percentage-weighted mean of its variant
  // times, rounded.
  int32_t time(int32_t s) const
  {
    double sum = 0.0;
    for (size_t v = 0; v < line.percents.size(); ++v) {
      int64_t e = 0;
      for (uint16_t o : stations[static_cast<size_t>(s)])
        e += line.in[o][v] != 0 ? line.times[o] * 100 : 0;
      sum += static_cast<double>(e) * line.percents[v];
    }
    return static_cast<int32_t>(sum / 100.0 + 0.5);
  }
};

// On lines of three stations or more, for every pair of stations, every
// operation R of one that may move into the other (and every companion
// X), the answer of `findreplacement` is a valid exchange that gives less
// than it takes; when some single operation could go back, there is an
// answer; and an answer of one operation is the lightest such operation.
TEST(MplbFindReplacement, AgreesWithEnumeration)
{
  uint32_t asked = 0;
  uint32_t answered = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    randomline line = randomline::make(10 + seed % 5, seed);
    std::vector<std::vector<uint16_t>> stations = line.grouping(seed);
    if (stations.size() < 3)
      continue;
    SCOPED_TRACE("seed " + std::to_string(seed));
    mplbfixture run;
    ASSERT_EQ(run.loadline(line.text()), -1) << everything(run.host);
    mplbindi& x = run.member(0);
    place(x, stations);
    exchangecheck check{line, std::vector<int32_t>(line.n), stations};
    std::vector<uint16_t> positions(x.G + 1u, 0);
    for (int32_t s = 0; s < static_cast<int32_t>(stations.size()); ++s) {
      positions[x.grouplist[s].number] = static_cast<uint16_t>(s);
      for (uint16_t o : stations[static_cast<size_t>(s)])
        check.station[o] = s;
    }
    for (int32_t cp = 0; cp < x.k; ++cp)
      for (int32_t sp = 0; sp < x.k; ++sp) {
        if (sp == cp || line.kinds[stations[cp][0]] != line.kinds[stations[sp][0]])
          continue;
        const uint8_t direction = sp > cp ? 0 : 1;
        // An operation may come in when its C members already lie on the
        // current station's side (or come along).
        auto maycome = [&](uint16_t o, uint16_t with) {
          if (line.fixed[o] != 0)
            return false;
          for (uint32_t other = 0; other < line.n; ++other) {
            bool ahead = direction == 0 ? std::find(line.preds[o].begin(), line.preds[o].end(), other) !=
                                              line.preds[o].end()
                                        : std::find(line.preds[other].begin(), line.preds[other].end(), o) !=
                                              line.preds[other].end();
            int32_t at = check.station[other];
            if (ahead && other != with && (direction == 0 ? at > cp : at < cp))
              return false;
          }
          return true;
        };
        const int32_t G = check.time(cp);
        const int32_t J = line.cycle * 100 - G;
        for (uint16_t R : stations[sp]) {
          std::vector<uint16_t> companions{noop};
          for (uint16_t c : stations[sp])
            if (c != R)
              companions.push_back(c);
          for (uint16_t X : companions) {
            if (!maycome(R, X) || (X != noop && !maycome(X, R)))
              continue;
            for (uint8_t pull = 0; pull < 2; ++pull) {
              exchangerequest q;
              q.incoming = R;
              q.companion = X;
              q.direction = direction;
              q.pullallowed = pull;
              q.sourcetime = check.time(sp);
              q.currenttime = G;
              q.slack = J;
              q.sourceposition = static_cast<uint16_t>(sp);
              q.lightest = -1;
              q.positions = positions.data();
              std::vector<uint16_t> ops = stations[cp];
              q.currentops = ops.data();
              q.currentcount = static_cast<uint16_t>(ops.size());
              q.current = &stationat(x, static_cast<uint16_t>(cp));
              q.source = &stationat(x, static_cast<uint16_t>(sp));
              threadseeds[0] = seed * 31 + R;
              const uint16_t* answer = x.findreplacement(q);
              ++asked;
              std::vector<uint16_t> incoming{R};
              if (X != noop)
                incoming.push_back(X);
              const int64_t o = line.weighted(R) + (X != noop ? line.weighted(X) : 0);
              // The singles the search must find: lighter than R and X,
              // bringing the current station within the cycle, with no U
              // member in the current station, S ending lighter.
              int64_t lightest = -1;
              for (uint16_t r : stations[cp]) {
                const int64_t w = line.weighted(r);
                bool follower = false;
                for (uint16_t other : stations[cp])
                  follower = follower || (direction == 0 ? std::find(line.preds[other].begin(),
                                                                     line.preds[other].end(), r) != line.preds[other].end()
                                                         : std::find(line.preds[r].begin(), line.preds[r].end(),
                                                                     other) != line.preds[r].end());
                if (w < o && J >= o - w && !follower && q.sourcetime < G + o - w && (X == noop || pull != 0) &&
                    check.valid(cp, sp, incoming, {r}) && (lightest < 0 || w < lightest))
                  lightest = w;
              }
              if (answer == nullptr) {
                EXPECT_LT(lightest, 0) << "R " << R << " X " << X << ": a single was missed";
                continue;
              }
              ++answered;
              std::vector<uint16_t> sent;
              int64_t W = 0;
              for (int i = 0; i < 3 && answer[i] != noop; ++i) {
                sent.push_back(answer[i]);
                W += line.weighted(answer[i]);
              }
              ASSERT_FALSE(sent.empty());
              EXPECT_TRUE(check.valid(cp, sp, incoming, sent)) << "R " << R << " X " << X << " sent " << sent[0];
              EXPECT_LT(W, o);
              if (sent.size() == 1) {
                EXPECT_EQ(W, lightest) << "R " << R << " X " << X;
              }
            }
          }
        }
      }
  }
  // The fixture exercises both outcomes.
  EXPECT_GT(asked, 200u);
  EXPECT_GT(answered, 20u);
  EXPECT_LT(answered, asked);
}

} // namespace

// Scratch.
#include "tests/engine/product/tavutesting.h"
#include "engine/framework/randomstate.h"

TEST(TavuScratch, Runs)
{
  const char* only = std::getenv("SEED");
  for (uint32_t seed = 1; seed < 40; ++seed) {
    if (only && seed != (uint32_t)atoi(only)) continue;
    tavufixture f;
    ASSERT_TRUE(f.started);
    uint32_t st = seed * 7919u;
    testline line;
    int n = 4 + randbelow(st, 7);
    int W = 2 + randbelow(st, 3);
    for (int i = 0; i < n; ++i) {
      auto& op = line.addop("Op" + std::to_string(i), 1 + randbelow(st, 9));
      if (randbelow(st, 5) == 0) op.type = "R";
      if (randbelow(st, 8) == 0) op.fixed = 1;
      for (int p = 0; p < i; ++p) if (randbelow(st, 4) == 0) line.before(p, i);
    }
    for (int s = 0; s < W; ++s) { auto& ws = line.addstation(10 + randbelow(st, 10), 15 + randbelow(st,10)); if (s == W-1 && randbelow(st,2)==0) ws.type = "R"; }
    int r = f.load(line);
    if (r != -1) { std::printf("seed %u load %d\n", seed, r); continue; }
    int b = f.build();
    std::printf("seed %u n %d W %d build %d\n", seed, n, W, b);
    if (only) std::printf("%s\n---\n%s\n", line.text().c_str(), everything(f.host).c_str());
    for (int g = 0; g < 30 && b == 3; ++g) {
      threaddatascope scope(f.pop->masterrecord);
      f.pop->generationstep(true);
      for (uint32_t i = 0; i < f.pop->P; ++i) {
        std::vector<int> sv = stationsof(f.member(i));
        std::string e = checkassignment(line, sv);
        if (!e.empty()) { ADD_FAILURE() << "seed " << seed << " gen " << g << " member " << i << ": " << e; g = 99; break; }
        if (std::abs(dvalue(f.member(i).fitness) - linecost(line, sv, 0.0)) > 1e-6) {
          tavuindi& x = f.member(i);
          std::printf("member %u k %u fitdirty %u cost %f mine %f\n", i, x.k, x.fitdirty, dvalue(x.fitness), linecost(line, sv, 0.0));
          for (uint16_t p = 0; p < x.k; ++p) { auto* in = x.stationinfo(x.grouplist[p].number); std::printf(" grp %u st %u t %f I %f count %u\n", x.grouplist[p].number, in->stationnumber, in->stationtime(), in->idealtime(), x.groupat(p).count); }
          x.fitdirty = 1; std::printf(" re %f\n", dvalue(x.getfitness()));
          for (uint16_t o = 0; o < x.n; ++o) std::printf(" dur %u %f opdur %f avg %u mode %u\n", o, x.durations[o], opoperduration[o], mplbdata.operations[o].averagetime, mplbdata.operations[o].timemode);
          g = 99; break;
        }
      }
    }
  }
}

#ifndef KV_TESTS_ENGINE_PRODUCT_TAVUTESTING_H
#define KV_TESTS_ENGINE_PRODUCT_TAVUTESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/productforms.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/threaddata.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/productstartup.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/engine/product/producttesting.h"

/// The engine started with the product's classes, a line loaded from its
/// text, and the line data and the user's weight put back at the end.
class tavufixture : public layerfixture {
public:
  explicit tavufixture(uint32_t config = 1, uint32_t popsize = 8) : layerfixture(productclasses(), config, popsize) {}
  ~tavufixture()
  {
    layercleanup();
    delete orgfile;
    orgfile = nullptr;
    mplbdata.clear();
    std::free(result);
    peakweightbyuser = 0;
    workmode = 0;
  }

  /// Parses, converts, loads and sets up the line and prepares the
  /// population; -1 when loaded.
  int32_t load(const std::string& line)
  {
    text_ = line;
    return loadlinetext(pop, text_.data(), &result);
  }
  int32_t load(const testline& line) { return load(line.text()); }
  /// Builds the members (`finishinit`) on the master's record.
  int32_t build()
  {
    threaddatascope scope(pop->masterrecord);
    return finishinit(pop);
  }
  tavuindi& member(uint32_t i) const { return *static_cast<tavuindi*>(pop->indis[i]); }
  tavuindi& best() const { return *static_cast<tavuindi*>(pop->bestcopy); }

  char* result = nullptr;

private:
  std::string text_;
};

/// Each operation's station number in the solution; -1 when unassigned.
inline std::vector<int> stationsof(const tavuindi& x)
{
  std::vector<int> s(x.n, -1);
  for (uint16_t o = 0; o < x.n; ++o)
    if (x.groupof[o] != x.G)
      s[o] = static_cast<const tavuinfo*>(x.groups[x.groupof[o]].info())->stationnumber;
  return s;
}

/// The genotype code of a solution, then per group its station number and
/// whether its station times are cached: what a solution that is only
/// read keeps.
inline std::vector<uint32_t> solutionfootprint(tavuindi& x)
{
  std::vector<uint16_t> code(x.n + 1u);
  x.encodegenotype(code.data());
  std::vector<uint32_t> print(code.begin(), code.end());
  for (uint16_t g = 0; g <= x.G; ++g) {
    const tavuinfo& info = *x.stationinfo(g);
    print.insert(print.end(), {info.timevalid, info.secondvalid, info.stationnumber});
  }
  return print;
}

/// The rules of a line as written, read from its text by the benchmarks'
/// reader of its own (bench/productforms.h): validity of an assignment
/// (station of every operation) and whether a Fix operation shares its
/// station.
struct linerules {
  productline line;
  int n = 0;
  int W = 0;

  explicit linerules(const std::string& text)
  {
    std::string error;
    EXPECT_TRUE(readproductline(text, line, error)) << error;
    n = static_cast<int>(line.rows.size());
    W = line.W;
  }
  explicit linerules(const testline& t) : linerules(t.text()) {}
  std::string check(const std::vector<int>& station) const { return checkassignment(line, station); }
  bool fixshared(const std::vector<int>& station) const { return ::fixshared(line, station); }
};

/// A line that has a solution (`productlinetext`) of 3 to 8 stations and
/// about two and a half operations a station.
inline std::string solvableline(uint32_t seed)
{
  const int stations = 3 + static_cast<int>(seed % 6);
  return productlinetext(seed, stations * 5 / 2, stations);
}

#endif

#ifndef KV_TESTS_ENGINE_PRODUCT_PRODUCTTESTING_H
#define KV_TESTS_ENGINE_PRODUCT_PRODUCTTESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/runcontrol.h"
#include "engine/layers/layerstartup.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavuinstance.h"
#include "engine/product/tavustationdata.h"
#include "engine/product/tavutables.h"
#include "engine/product/tavuthdata.h"
#include "tests/support/recordinghost.h"

/// A sectioned line file written field by field. Every operation row
/// carries its attribute and position columns (so its position text is
/// always made), every workstation row its operators, attribute and
/// position columns.
struct testline {
  struct op {
    std::string name;
    int32_t time = 1;
    std::string attributes[3] = {"*", "*", "*"};
    std::string positions = "*";
    int32_t zone = 0;
    uint8_t operators = 1;
    std::string code = "C";
    std::string type = "M";
    std::string link;
    uint8_t fixed = 0; ///< the Fix flag: alone on its station
  };
  struct station {
    int32_t cycle = 10;
    int32_t peak = 12;
    uint8_t operators = 1;
    std::string attributes[3] = {"*", "*", "*"};
    std::string positions = "*";
    std::string type = "M";
  };

  std::vector<op> ops;
  std::vector<station> stations;
  std::vector<std::pair<int, int>> precedences; ///< (operation, predecessor)
  std::vector<std::string> zones;               ///< station list texts; none: no ZONE TABLE
  std::vector<std::string> links;               ///< link names (not fixed)
  std::vector<std::string> linktypes;           ///< per link its type; "M" for the links beyond
  std::vector<std::pair<int, int>> placed;      ///< (operation, station), not movable
  std::string info = "Seed\t11\nAverageOptimization\t0\n";
  std::string extra;                            ///< further sections, as they are

  op& addop(std::string name, int32_t time)
  {
    ops.push_back(op());
    ops.back().name = std::move(name);
    ops.back().time = time;
    return ops.back();
  }
  station& addstation(int32_t cycle, int32_t peak, uint8_t operators = 1)
  {
    stations.push_back(station());
    stations.back().cycle = cycle;
    stations.back().peak = peak;
    stations.back().operators = operators;
    return stations.back();
  }
  testline& before(int predecessor, int operation)
  {
    precedences.push_back({operation, predecessor});
    return *this;
  }

  std::string text() const
  {
    std::string t = "<FILE INFO>\n" + info + "</FILE INFO>\n<OPERATION TABLE>\n";
    for (size_t i = 0; i < ops.size(); ++i) {
      const op& o = ops[i];
      t += std::to_string(i) + "\t" + o.name + "\t" + o.code + "\t" + o.type + "\t" + std::to_string(o.time) + "\t" +
           o.link + "\t" + std::to_string(o.fixed) + "\t" + std::to_string(o.operators) + "\t" + o.attributes[0] + "\t" + o.attributes[1] + "\t" +
           o.attributes[2] + "\t" + o.positions + "\t" + std::to_string(o.zone) + "\n";
    }
    t += "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n";
    for (auto [operation, predecessor] : precedences)
      t += std::to_string(operation) + "\t" + std::to_string(predecessor) + "\n";
    t += "</PRECEDENCE CONSTRAINTS>\n<WORKSTATION TABLE>\n";
    for (size_t w = 0; w < stations.size(); ++w) {
      const station& s = stations[w];
      t += std::to_string(w) + "\tWs" + std::to_string(w) + "\t" + s.type + "\t0\t" + std::to_string(s.cycle) + "\t" +
           std::to_string(s.peak) + "\t" + std::to_string(s.operators) + "\t" + s.attributes[0] + "\t" +
           s.attributes[1] + "\t" + s.attributes[2] + "\t" + s.positions + "\n";
    }
    t += "</WORKSTATION TABLE>\n";
    if (!links.empty()) {
      t += "<LINK TABLE>\n";
      for (size_t l = 0; l < links.size(); ++l)
        t += std::to_string(l) + "\t" + links[l] + "\t" + (l < linktypes.size() ? linktypes[l] : "M") +
             "\t0\t*\t*\t*\t*\t0\t0\t0\n";
      t += "</LINK TABLE>\n";
    }
    if (!zones.empty()) {
      t += "<ZONE TABLE>\n";
      for (size_t z = 0; z < zones.size(); ++z)
        t += std::to_string(z) + "\tZone" + std::to_string(z) + "\t" + zones[z] + "\n";
      t += "</ZONE TABLE>\n";
    }
    if (!placed.empty()) {
      t += "<OPERATION STATION TABLE>\n";
      for (size_t i = 0; i < ops.size(); ++i) {
        int station = -1;
        for (auto [o, s] : placed)
          if (o == static_cast<int>(i))
            station = s;
        t += std::to_string(i) + "\t" + std::to_string(station) + "\t" + (station >= 0 ? "0" : "1") + "\n";
      }
      t += "</OPERATION STATION TABLE>\n";
    }
    return t + extra;
  }
};

/// The engine started with the product's instance and station information
/// (the individuals are multi-product ones, with product station
/// information), a recording host, and everything put back at the end.
class productfixture {
public:
  explicit productfixture(uint32_t popsize = 4)
  {
    threadconfig = 1;
    threadconfigset = 1;
    randseed = initialrandseed;
    createchannelsemaphores();
    statuseverygen = 1;
    tracememory = 20;
    infotemplate = new tavuinfo;
    fittemplate = new tavufitness;
    templateindi = new mplbindi;
    gapopulation = new population(templateindi, popsize, 0, 0);
    curinstance = new tavuinstance;
    attachinstance(gapopulation, curinstance);
    pop = gapopulation;
  }
  ~productfixture()
  {
    instanceready = 0;
    delete gapopulation;
    gapopulation = nullptr;
    curinstance->destroy(); // takes the information template with it
    curinstance = nullptr;
    infotemplate = nullptr;
    templateindi->destroy();
    templateindi = nullptr;
    fittemplate->destroy();
    fittemplate = nullptr;
    delete orgfile;
    orgfile = nullptr;
    mplbdata.clear();
    std::free(result);
    threadconfig = 0;
    threadconfigset = 0;
    randseed = initialrandseed;
    peakweightbyuser = 0;
    clearrunflags();
  }
  productfixture(const productfixture&) = delete;
  productfixture& operator=(const productfixture&) = delete;

  tavuinstance& inst() const { return *static_cast<tavuinstance*>(pop->inst); }
  mplbindi& member(uint32_t i) const { return *static_cast<mplbindi*>(pop->indis[i]); }

  /// Parses, converts, loads and sets up the line as the start-up does for
  /// a line given as text; -1 when loaded and set up.
  int32_t load(const std::string& line)
  {
    text_ = line;
    return loadlinetext(pop, text_.data(), &result);
  }
  int32_t load(const testline& line) { return load(line.text()); }
  /// Parses, converts and loads the line without setting it up.
  bool loadonly(const std::string& line)
  {
    text_ = line;
    intptr_t handle = inst().setinstancememio(text_.data(), &result);
    if (handle == 0)
      return false;
    inst().externaltext = text_.data();
    inst().resultpointer = &result;
    return inst().loadinstance(handle) && prepareindividuals(pop, &inst(), true);
  }
  /// The set-up alone, on a loaded line; whether it succeeded.
  bool setup(int32_t mode = 0)
  {
    inst().setupfailed = 0;
    inst().prepareinstance(pop, mode);
    return inst().setupfailed == 0;
  }

  recordinghost host;
  population* pop = nullptr;
  char* result = nullptr;

private:
  std::string text_;
};

/// A member made ready for station timing as the product individual makes
/// itself ready: its station data prepared (`prepared`) and bound to a
/// product thread record, the per-station tables and durations of the
/// set-up.
struct timedmember {
  mplbindi& x;
  tavustationdata data;
  bool prepared = false;

  explicit timedmember(mplbindi& member, threaddatatype* record) : x(member)
  {
    for (int ws = 0; ws < MAXNBWS; ++ws) {
      x.idealtimes[ws] = wsidealtime[ws];
      x.cycletimes[ws] = wscycletime[ws];
      x.peaklimits[ws] = wspeaklimit[ws];
    }
    for (uint32_t o = 0; o < mplbdata.nops; ++o)
      x.durations[o] = opoperduration[o];
    prepared = data.prepare(x);
    data.bind(record);
  }

  /// Puts the operations into stations numbered 0, 1, ... in list order.
  void place(const std::vector<std::vector<uint16_t>>& stations)
  {
    x.unassignall();
    data.empty(x);
    for (size_t s = 0; s < stations.size(); ++s) {
      uint16_t number = x.grouplist[x.k].number;
      info(number).stationnumber = static_cast<uint16_t>(s);
      for (uint16_t o : stations[s])
        x.groups[number].insertobject(o);
    }
  }
  /// The information of the group holding station number s (the pool's
  /// when none does).
  tavuinfo& station(uint16_t s) const
  {
    for (uint16_t p = 0; p < x.k; ++p) {
      auto& i = *static_cast<tavuinfo*>(x.grouplist[p].info);
      if (i.stationnumber == s)
        return i;
    }
    return *static_cast<tavuinfo*>(x.phantom().info());
  }
  tavuinfo& info(uint16_t group) const { return *static_cast<tavuinfo*>(x.groups[group].info()); }
};

/// A seeded random line in PERT mode: n operations of 1 to 9 (some
/// needing two operators), sparse precedences from lower to higher
/// numbers, three variants (50, 30, 20 percent) with every operation in
/// one to three of them, and three stations of 2, 3 and 2 operators.
/// `placement` spreads the operations over the stations along their
/// numbers.
struct randompertline {
  testline line;
  std::vector<std::vector<uint16_t>> placement;

  randompertline(uint32_t seed, uint16_t n)
  {
    std::mt19937 rng(seed);
    for (uint16_t i = 0; i < n; ++i) {
      testline::op& o = line.addop("Op" + std::to_string(i), static_cast<int32_t>(1 + rng() % 9));
      o.operators = static_cast<uint8_t>(rng() % 5 == 0 ? 2 : 1);
      for (uint16_t j = 0; j < i; ++j)
        if (rng() % 6 == 0)
          line.before(j, i);
    }
    for (uint8_t operators : {2, 3, 2})
      line.addstation(100, 120, operators);
    std::string extra = "<VARIANTS TABLE>\n0\tV1\t50\t0\t0\t0\n1\tV2\t30\t0\t0\t0\n2\tV3\t20\t0\t0\t0\n"
                        "</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n";
    for (uint16_t i = 0; i < n; ++i) {
      uint32_t in = 1 + rng() % 7;
      extra += std::to_string(i) + "\t" + std::to_string(in & 1) + "\t" + std::to_string(in >> 1 & 1) + "\t" +
               std::to_string(in >> 2 & 1) + "\n";
    }
    line.extra = extra + "</OPERATION VARIANTS TABLE>\n";
    placement.resize(3);
    for (uint16_t i = 0; i < n; ++i)
      placement[i * 3 / n].push_back(i);
  }
};

/// Whether the text log holds `text`.
inline bool haslog(const recordinghost& host, const std::string& text)
{
  return host.logtext().find(text) != std::string::npos;
}

#endif

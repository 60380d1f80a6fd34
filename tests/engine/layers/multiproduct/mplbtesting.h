#ifndef KV_TESTS_ENGINE_LAYERS_MULTIPRODUCT_MPLBTESTING_H
#define KV_TESTS_ENGINE_LAYERS_MULTIPRODUCT_MPLBTESTING_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbinfo.h"
#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/layers/multiproduct/mplbthdata.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "tests/engine/layers/layertesting.h"
#include "tests/engine/linefile/linetesting.h"

/// The text of a line file: a fixture of tests/fixtures/line, or a path
/// of its own.
inline std::string linetext(const std::string& path)
{
  std::ifstream file(path.find('/') == std::string::npos ? std::string(KV_SOURCE_DIR) + "/tests/fixtures/line/" + path
                                                          : path,
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// A line whose variants come from a bill of material of one node (with
/// the percentage given) and no models: implicit variants. `fileinfo` is a
/// further FILE INFO row, `nodes` the node of every operation.
inline std::string bomline(const std::string& fileinfo, std::initializer_list<std::string_view> operations,
                           const std::string& percentage, std::initializer_list<std::string_view> nodes)
{
  std::string info = section("FILE INFO", {"VariantModel\t1", fileinfo});
  std::string node = "0\tBase\t" + percentage;
  return info + section("OPERATION TABLE", operations) + section("WORKSTATION TABLE", {"0\tW\tM\t0\t10\t12"}) +
         section("IMPLICIT VARIANTS TABLE", {node}) + section("IMPLICIT VARIANT OPERATION TABLE", nodes);
}

/// Puts the operations into stations as listed, station by station (the
/// first list becomes the group at position 0).
inline void place(mplbindi& x, const std::vector<std::vector<uint16_t>>& stations)
{
  x.unassignall();
  for (const std::vector<uint16_t>& station : stations) {
    uint16_t number = x.grouplist[x.k].number;
    for (uint16_t o : station)
      x.groups[number].insertobject(o);
  }
}

/// The information of the station at `position` of the group order.
inline mplbinfo& stationat(const mplbindi& x, uint16_t position)
{
  return *static_cast<mplbinfo*>(x.grouplist[position].info);
}

/// The engine started with the multi-product layer, a line loaded from
/// its text, and the line data freed at the end.
class mplbfixture : public layerfixture {
public:
  explicit mplbfixture(uint32_t config = 1, uint32_t popsize = 8) : layerfixture(layerkind::multiproduct, config, popsize)
  {
  }
  ~mplbfixture()
  {
    delete orgfile;
    orgfile = nullptr;
    mplbdata.clear();
    std::free(result);
  }

  mplbinstance& inst() const { return *static_cast<mplbinstance*>(pop->inst); }
  /// Parses and converts the text into the instance's run-time model; 0
  /// when refused.
  intptr_t convert(const std::string& line)
  {
    text_ = line;
    return inst().setinstancememio(text_.data(), nullptr);
  }
  /// The whole load of the start-up (parse, conversion, solver record,
  /// preparation); -1 when loaded.
  int32_t loadline(const std::string& line)
  {
    text_ = line;
    return loadlinetext(pop, text_.data(), &result);
  }
  mplbindi& member(uint32_t i) const { return *static_cast<mplbindi*>(pop->indis[i]); }

  char* result = nullptr;

private:
  std::string text_;
};

#endif

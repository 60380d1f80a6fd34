// The multi-product solution written as a comma-separated line file and
// read back by the line-file reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/linefile/linefile.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/linefile/linetesting.h"

namespace {

class MplbSave : public testing::Test {
protected:
  // The solver operation of a row that is not merged into another.
  uint16_t solverof(uint32_t row)
  {
    for (const operation& op : mplbdata.operations)
      if (op.row == row)
        return op.index;
    ADD_FAILURE() << "no solver operation for row " << row;
    return 0;
  }
  // Puts the rows' solver operations into stations as listed.
  void placerows(const std::vector<std::vector<uint32_t>>& stations)
  {
    std::vector<std::vector<uint16_t>> objects;
    for (const auto& rows : stations) {
      objects.emplace_back();
      for (uint32_t row : rows)
        objects.back().push_back(solverof(row));
    }
    place(x(), objects);
  }
  mplbindi& x() { return run.member(0); }
  // Saves member 0, keeps the line it was saved from in `original` and
  // reads the saved text back into `orgfile`.
  bool saveandread(std::string& text)
  {
    if (!savedsolution(x(), text))
      return false;
    original.reset(orgfile);
    orgfile = nullptr;
    std::string copy = text;
    return parselinetext(copy.data());
  }

  mplbfixture run;
  std::unique_ptr<orgfileclass> original;
};

TEST_F(MplbSave, TheSavedSolutionReadsBackAsTheSameLine)
{
  ASSERT_EQ(run.loadline(quotingline()), -1) << everything(run.host);
  ASSERT_EQ(orgfile->ops[0].name, "Load \"body\", left");
  // Listed against the line's order, and row 6 on no station; rows 3 and
  // 4 share their link's solver operation.
  placerows({{7}, {2, 5}, {0, 1, 3}});
  std::string text;
  ASSERT_TRUE(saveandread(text)) << everything(run.host) << text;
  // The writer's layout, with quotes only where the reader needs them.
  EXPECT_EQ(text.substr(0, text.find("\n1,1.000")),
            ";Kestrava output file.\n;Seed,N of Operations,Type,\n4711,8,3,\n;Cycle Time,Max Peak,\n40,45,\n"
            ";Num,Reliability,Position,Type,Time M,Time R,Time A,Fix,Link,Unused,Name,Code,Precedences,Workstation,"
            "Movable\n0,1.000,*;*;*;!*,M,10,0,0,n,-1,{},\"Load \"\"body\"\", left\",OP00,,0,1,");
  EXPECT_NE(text.find("\n;Number Of Workstation\n3\n;Num,Name,Type,Position,N Of Operators,CycleTime,Max PeakTime\n"
                      "0,Workstation 0,Manual,0,1,40,45,\n1,Workstation 1,Robotized,0,1,40,45,\n"),
            std::string::npos)
      << text;

  const orgfileclass& a = *original;
  const orgfileclass& b = *orgfile;
  EXPECT_EQ(b.fileversion, 3);
  EXPECT_EQ(b.seed, a.seed);
  EXPECT_EQ(b.preferredct, a.preferredct);
  EXPECT_EQ(b.preferredmp, a.preferredmp);
  ASSERT_EQ(b.nops, a.nops);
  const int32_t stations[8] = {0, 0, 1, 0, 0, 1, -1, 2};
  for (size_t k = 0; k < a.ops.size(); ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    const orgoptype& x = a.ops[k];
    const orgoptype& y = b.ops[k];
    EXPECT_EQ(y.name, x.name);
    EXPECT_EQ(y.code, x.code);
    EXPECT_EQ(y.positiontext, x.positiontext);
    EXPECT_EQ(y.typetext, x.typetext);
    EXPECT_EQ(y.kind, x.kind);
    EXPECT_EQ(y.reliability, x.reliability);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(y.times[j], x.times[j]);
    EXPECT_EQ(y.fixed, x.fixed);
    EXPECT_EQ(y.link, x.link);
    EXPECT_EQ(y.zoningrestriction, "{}");
    EXPECT_EQ(y.precedences, x.precedences);
    EXPECT_EQ(y.movable, x.movable);
    EXPECT_EQ(y.station, stations[k]);
    EXPECT_EQ(y.variantset, x.variantset);
    EXPECT_EQ(y.graphx, x.graphx);
    EXPECT_EQ(y.graphy, x.graphy);
  }
  EXPECT_EQ(b.nvariants, a.nvariants);
  EXPECT_EQ(b.varpercents, a.varpercents);
  ASSERT_EQ(b.links->count, 1);
  EXPECT_EQ(b.links->names[0], "Seat bolts, pair");
  EXPECT_EQ(b.links->colors[0], a.links->colors[0]);
  EXPECT_EQ(b.links->kinds[0], a.links->kinds[0]);
  EXPECT_EQ(b.links->positiontexts[0], a.links->positiontexts[0]);
  ASSERT_EQ(b.workstations->count, 3);
  const uint8_t kinds[3] = {kindmanual, kindrobotized, kindmanual};
  for (size_t s = 0; s < 3; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    EXPECT_EQ(b.workstations->names[s], "Workstation " + std::to_string(s));
    EXPECT_EQ(b.workstations->kinds[s], kinds[s]);
    EXPECT_EQ(b.workstations->cycletimes[s], a.preferredct);
    EXPECT_EQ(b.workstations->peaktimes[s], a.preferredmp);
  }
  // The line read back converts: its percentages sum to 100.
  EXPECT_NE(convertlinemodel(nullptr), nullptr) << everything(run.host);
}

// Implicit variants stand for one variant of 100 percent: the saved line
// holds it, with every operation in it.
TEST_F(MplbSave, ImplicitVariantsAreSavedAsTheirOneVariant)
{
  ASSERT_EQ(run.loadline(linetext("implicit.csv")), -1) << everything(run.host);
  placerows({{0, 1, 2}});
  std::string text;
  ASSERT_TRUE(saveandread(text)) << everything(run.host) << text;
  EXPECT_EQ(orgfile->implicitvariants, 0);
  EXPECT_EQ(orgfile->nvariants, 1);
  EXPECT_EQ(orgfile->varpercents, std::vector<float>{100.0f});
  for (int32_t k = 0; k < 3; ++k)
    EXPECT_TRUE(orgfile->invariant(k, 0)) << "row " << k;
  EXPECT_NE(convertlinemodel(nullptr), nullptr) << everything(run.host);
}

TEST_F(MplbSave, ATextThatWouldNotReadBackIsNotWritten)
{
  ASSERT_EQ(run.loadline(linefixture("example.csv")), -1) << everything(run.host);
  placerows({{0, 1, 2, 3, 5, 6, 7}});
  orgfile->ops[7].name.assign(3100, 'n');
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(x().savesolution(file));
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
  EXPECT_NE(run.host.logtext().find("Line 14 of the text holds"), std::string::npos) << run.host.logtext();
}

TEST_F(MplbSave, AFailedWriteIsNotASave)
{
  ASSERT_EQ(run.loadline(linefixture("example.csv")), -1) << everything(run.host);
  placerows({{0, 1, 2, 3, 5, 6, 7}});
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(x().savesolution(full));
  std::fclose(full);
}

} // namespace

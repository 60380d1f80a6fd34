#ifndef KV_TESTS_ENGINE_LINEFILE_LINETESTING_H
#define KV_TESTS_ENGINE_LINEFILE_LINETESTING_H

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/runflags.h"
#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/orgfile.h"
#include "tests/support/recordinghost.h"

/// The text of a fixture of tests/fixtures/line.
inline std::string linefixture(const char* name)
{
  std::ifstream file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/line/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// The text of a file of the source tree (e.g. "examples/mixedline.csv").
inline std::string sourcefile(const std::string& path)
{
  std::ifstream file(std::string(KV_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// The text with its first `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

/// The example line with texts a writer must quote to read them back: a
/// name holding a comma and quotes, a code beginning with a quote, a link
/// description holding a comma, an operation's position text holding a
/// quote and a memo line holding a comma.
inline std::string quotingline()
{
  std::string text = linefixture("example.csv");
  text = replaced(text, "Load body,OP00", "\"Load \"\"body\"\", left\",OP00");
  text = replaced(text, "Fit harness,OP01", "Fit harness,\"\"\"Q1\"");
  text = replaced(text, "0,Seat bolts,0,160,0,n,Manual", "0,\"Seat bolts, pair\",0,160,0,n,Manual");
  text = replaced(text, "5,1.000,*;*;*;!*", "5,1.000,*;\"rail\";*;!*");
  return replaced(text, "Small test line: 8 operations; 3 workstations; 2 variants.",
                  "\"Small test line, 8 operations\"");
}

/// The variants row `row` of the record belongs to.
inline std::vector<int32_t> variantsof(const orgfileclass& record, int32_t row)
{
  std::vector<int32_t> variants;
  for (int32_t v = 0; v < record.nvariants; ++v)
    if (record.invariant(row, v))
      variants.push_back(v);
  return variants;
}

/// Takes the run-time model of the last conversion out of `datainout`, so
/// that a second conversion does not free it.
inline std::unique_ptr<DataInOut> takemodel()
{
  std::unique_ptr<DataInOut> model(datainout);
  datainout = nullptr;
  return model;
}

/// Expects two run-time models to be equal in every field.
inline void expectsamemodel(const DataInOut& a, const DataInOut& b)
{
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.cycletime, b.cycletime);
  EXPECT_EQ(a.maxpeak, b.maxpeak);
  EXPECT_EQ(a.nworkstations, b.nworkstations);
  ASSERT_EQ(a.nops, b.nops);
  ASSERT_EQ(a.ops.size(), b.ops.size());
  for (size_t i = 0; i < a.ops.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    const Operation& x = a.ops[i];
    const Operation& y = b.ops[i];
    EXPECT_EQ(x.npreds, y.npreds);
    EXPECT_EQ(x.preds, y.preds);
    EXPECT_EQ(x.number, y.number);
    EXPECT_EQ(x.lineop, y.lineop);
    EXPECT_EQ(x.link, y.link);
    EXPECT_EQ(x.stationpos, y.stationpos);
    EXPECT_EQ(x.merged, y.merged);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(x.times[j], y.times[j]) << "time " << j;
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.movable, y.movable);
    EXPECT_EQ(x.station, y.station);
    EXPECT_EQ(x.zoning, y.zoning);
  }
  ASSERT_EQ(a.workstations.size(), b.workstations.size());
  for (size_t w = 0; w < a.workstations.size(); ++w) {
    EXPECT_EQ(a.workstations[w].nops, b.workstations[w].nops);
    EXPECT_EQ(a.workstations[w].ops.size(), b.workstations[w].ops.size());
    EXPECT_EQ(a.workstations[w].opkinds.size(), b.workstations[w].opkinds.size());
  }
  ASSERT_NE(a.variants, nullptr);
  ASSERT_NE(b.variants, nullptr);
  EXPECT_EQ(a.variants->percents, b.variants->percents);
  EXPECT_EQ(a.variants->nvariants, b.variants->nvariants);
  EXPECT_EQ(a.variants->nops, b.variants->nops);
  ASSERT_EQ(a.variants->masks.size(), b.variants->masks.size());
  for (size_t i = 0; i < a.variants->masks.size(); ++i) {
    EXPECT_EQ(a.variants->masks[i].mask, b.variants->masks[i].mask) << "mask " << i;
    EXPECT_EQ(a.variants->masks[i].number, b.variants->masks[i].number) << "mask " << i;
  }
}

/// Expects two parsed lines to agree in what both line-file forms fill and
/// the product reads beside the run-time model: the rows, the variants, the
/// links and the workstations.
inline void expectsameline(const orgfileclass& a, const orgfileclass& b)
{
  EXPECT_EQ(a.fileversion, b.fileversion);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.preferredct, b.preferredct);
  EXPECT_EQ(a.preferredmp, b.preferredmp);
  EXPECT_EQ(a.implicitvariants, b.implicitvariants);
  EXPECT_EQ(a.bominuse, b.bominuse);
  EXPECT_EQ(a.AverageOptimization, b.AverageOptimization);
  EXPECT_EQ(a.IncludeSolution, b.IncludeSolution);
  EXPECT_EQ(a.MaxFitPercentage, b.MaxFitPercentage);
  EXPECT_EQ(a.StopWhenAllFits, b.StopWhenAllFits);
  EXPECT_EQ(a.nvariants, b.nvariants);
  EXPECT_EQ(a.varnames, b.varnames);
  EXPECT_EQ(a.varpercents, b.varpercents);
  EXPECT_EQ(a.varcolors, b.varcolors);
  ASSERT_EQ(a.nops, b.nops);
  for (size_t k = 0; k < a.ops.size(); ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    const orgoptype& x = a.ops[k];
    const orgoptype& y = b.ops[k];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.code, y.code);
    EXPECT_EQ(x.positiontext, y.positiontext);
    EXPECT_EQ(x.precedences, y.precedences);
    EXPECT_EQ(x.zoningrestriction, y.zoningrestriction);
    EXPECT_EQ(x.typetext, y.typetext);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(x.times[j], y.times[j]);
      EXPECT_EQ(x.bomtimes[j], y.bomtimes[j]);
    }
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.kindset, y.kindset);
    EXPECT_EQ(x.fixed, y.fixed);
    EXPECT_EQ(x.link, y.link);
    EXPECT_EQ(x.movable, y.movable);
    EXPECT_EQ(x.operators, y.operators);
    EXPECT_EQ(x.station, y.station);
    EXPECT_EQ(x.variantset, y.variantset);
    EXPECT_EQ(x.graphx, y.graphx);
    EXPECT_EQ(x.graphy, y.graphy);
    EXPECT_EQ(x.drawx, y.drawx);
    EXPECT_EQ(x.drawy, y.drawy);
    EXPECT_EQ(x.averageduration, y.averageduration);
    EXPECT_EQ(x.driftnext, y.driftnext);
    EXPECT_EQ(x.driftprevious, y.driftprevious);
  }
  ASSERT_NE(a.links, nullptr);
  ASSERT_NE(b.links, nullptr);
  ASSERT_EQ(a.links->count, b.links->count);
  for (size_t l = 0; l < static_cast<size_t>(a.links->count); ++l) {
    SCOPED_TRACE("link " + std::to_string(l));
    EXPECT_EQ(a.links->names[l], b.links->names[l]);
    EXPECT_EQ(a.links->colors[l], b.links->colors[l]);
    EXPECT_EQ(a.links->kinds[l], b.links->kinds[l]);
    EXPECT_EQ(a.links->fixed[l], b.links->fixed[l]);
    EXPECT_EQ(a.links->positiontexts[l], b.links->positiontexts[l]);
    EXPECT_EQ(a.links->linktimes[l], b.links->linktimes[l]);
    EXPECT_EQ(a.links->variantlinktimes[l], b.links->variantlinktimes[l]);
  }
  ASSERT_NE(a.workstations, nullptr);
  ASSERT_NE(b.workstations, nullptr);
  ASSERT_EQ(a.workstations->count, b.workstations->count);
  for (size_t w = 0; w < static_cast<size_t>(a.workstations->count); ++w) {
    SCOPED_TRACE("workstation " + std::to_string(w));
    EXPECT_EQ(a.workstations->names[w], b.workstations->names[w]);
    EXPECT_EQ(a.workstations->positiontexts[w], b.workstations->positiontexts[w]);
    EXPECT_EQ(a.workstations->operators[w], b.workstations->operators[w]);
    EXPECT_EQ(a.workstations->cycletimes[w], b.workstations->cycletimes[w]);
    EXPECT_EQ(a.workstations->peaktimes[w], b.workstations->peaktimes[w]);
    EXPECT_EQ(a.workstations->kinds[w], b.workstations->kinds[w]);
    EXPECT_EQ(a.workstations->kindnumbers[w], b.workstations->kindnumbers[w]);
  }
}

/// A section of a sectioned line text: tags on their own lines, one row a
/// line, fields separated by tabs.
inline std::string section(std::string_view name, std::initializer_list<std::string_view> rows)
{
  std::string text = "<" + std::string(name) + ">\n";
  for (std::string_view row : rows)
    text.append(row).append("\n");
  return text + "</" + std::string(name) + ">\n";
}

/// Two operations and one workstation: the smallest line that parses.
inline std::string smallline()
{
  return section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4"}) +
         section("WORKSTATION TABLE", {"0\tW\tM\t0\t10\t12"});
}

/// Frees the parsed line and the run-time model after every test and
/// records the host's messages.
class LineTest : public testing::Test {
protected:
  void TearDown() override
  {
    delete orgfile;
    orgfile = nullptr;
    freedatainout(datainout);
    datainout = nullptr;
    clearrunflags();
  }

  /// Parses a copy of the text (the parser writes into it).
  bool parse(std::string text)
  {
    text_ = std::move(text);
    return parselinetext(text_.data());
  }

  recordinghost host;

private:
  std::string text_;
};

#endif

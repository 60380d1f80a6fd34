// What the bin-packing and line-balancing instance files share: blank
// lines, comment lines and the seed of a quiet load.
#include <gtest/gtest.h>

#include <string>

#include "engine/framework/groupinstance.h"
#include "tests/engine/layers/layertesting.h"

namespace {

// Gives the bin-packing and line-balancing readers the same kinds of awkward file and expects the
// same treatment from both. Each case starts a fixture for its layer, reads a text and judges the
// result together with all the host received. The second test turns to the seed, which a quiet
// load takes from the population and not from the file. `kindname` only labels the traces.
const char* kindname(layerkind kind) { return kind == layerkind::binpacking ? "bin packing" : "line balancing"; }

TEST(LayerReaders, BlankAndCommentLines)
{
  const layerkind bp = layerkind::binpacking;
  const layerkind lb = layerkind::linebalancing;
  // A comment of 82 characters: cut at the reader's limit, its last
  // character alone would look like an object line or a precedence line.
  const std::string longcomment = ";" + std::string(80, 'c') + "0";
  // One semicolon and 79 letters make exactly 80 characters, the longest line still accepted.
  const std::string fullcomment = ";" + std::string(79, 'c');
  struct {
    const char* name;
    layerkind kind;
    std::string text;
    int32_t result;
    const char* message; ///< expected in the log or the messages; null: no refusal at all
  } cases[] = {
      {"blank line after the last object", bp, "1 10 2\n1\n1\n\n", 1, nullptr},
      {"blank lines after the last object, CR LF", bp, "1 10 2\r\n1\r\n1\r\n\r\n\r\n", 1, nullptr},
      {"blank line before the precedences", lb, "1 10 2\n1\n1\n\n@0\n@1\n0\n@@\n", 1, nullptr},
      {"blank line before the precedences, CR LF", lb, "1 10 2\r\n1\r\n1\r\n\r\n@0\r\n@1\r\n0\r\n@@\r\n", 1,
       nullptr},
      {"blank line after the last block", lb, "1 10 2\n1\n1\n@0\n@1\n0\n@@\n\n", 1, nullptr},
      {"blank lines after too few objects", bp, "1 10 3\n1\n1\n\n\n", 0,
       "holds 2 object lines, fewer than the 3 declared"},
      {"blank line among the objects", bp, "1 10 3\n1\n\n1\n1\n", 0, "Line 3 is empty"},
      {"blank line among the operations", lb, "1 10 2\n1\n\n1\n@0\n@0\n@@\n", 0, "Line 3 is empty"},
      {"comment of 80 characters", bp, "1 10 2\n" + fullcomment + "\n1\n1\n", 1, nullptr},
      {"over-long comment among the objects", bp, "1 10 2\n1\n" + longcomment + "\n1\n", 0,
       "Line 3 is longer than 80 characters"},
      {"over-long comment among the blocks", lb, "1 10 2\n1\n1\n@0\n" + longcomment + "\n@1\n0\n@@\n", 0,
       "Line 5 is longer than 80 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kindname(c.kind)) + ": " + c.name);
    layerfixture run(c.kind);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.read(c.text), c.result) << everything(run.host);
    const std::string all = everything(run.host);
    if (c.message != nullptr) {
      EXPECT_NE(all.find(c.message), std::string::npos) << all;
      // For a case with an expected message the text found is the whole check; the object count
      // below applies to files read without complaint.
      continue;
    }
    EXPECT_EQ(static_cast<groupinstance*>(curinstance)->NBROBJ, 2);
    // The result alone is not enough: the line-balancing reader can answer 1 and still report
    // trouble in the precedences.
    for (const char* refusal : {"inconsistent", "Too many", "Can't read", "Error in"})
      EXPECT_EQ(all.find(refusal), std::string::npos) << all;
  }
}

TEST(LayerReaders, AQuietLoadTakesThePresetSeed)
{
  const char* files[] = {"4711 10 1\n1\n", "4711 10 1\n1\n@0\n@@\n"};
  // Paired with `files` by index; the line-balancing file also needs its precedence block and the
  // closing `@@`.
  const layerkind kinds[] = {layerkind::binpacking, layerkind::linebalancing};
  for (int k = 0; k < 2; ++k) {
    for (uint32_t preset : {0u, 77u}) {
      SCOPED_TRACE(std::string(kindname(kinds[k])) + ", preset " + std::to_string(preset));
      layerfixture run(kinds[k]);
      randseed = 99;
      run.pop->runseed = preset;
      ASSERT_EQ(curinstance->readinstancefile(run.write(files[k]).c_str(), 1, run.pop, 1), 1)
          << everything(run.host);
      EXPECT_TRUE(run.host.questions().empty());
      // A preset of 0 counts as none, so `randseed` keeps its 99. The file's 4711 is taken in
      // neither case, and the population ends with the seed in use.
      EXPECT_EQ(randseed, preset != 0 ? preset : 99u);
      EXPECT_EQ(run.pop->runseed, randseed);
    }
  }
}

} // namespace

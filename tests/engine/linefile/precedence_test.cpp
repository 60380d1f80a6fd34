/*
 * Checks how lists of operation numbers are filled, compared and turned into the predecessors of
 * one row. The first tests work on a single list and on the line tables, which are global and so
 * must stand again when a test ends. The later ones fill a record with rows, run buildpredlist on
 * one row and read the result from the record's own buffer.
 */
#include "engine/linefile/precedence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/linefile/linelimits.h"
#include "engine/linefile/linetables.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/predecessors.h"

namespace {

std::vector<uint16_t> numbers(const precedence& list) { return {list.numbers, list.numbers + list.count}; }

TEST(Precedence, ReserveAppendAndAddUnique)
{
  precedence list;
  ASSERT_TRUE(list.reserve(0));
  EXPECT_NE(list.numbers, nullptr);
  EXPECT_EQ(list.count, 0);

  ASSERT_TRUE(list.reserve(3));
  // The answer tells whether the number was already listed: 4 and 2 are new, and the second 4 is
  // found and leaves the list at two entries.
  EXPECT_FALSE(list.addunique(4));
  EXPECT_FALSE(list.addunique(2));
  EXPECT_TRUE(list.addunique(4));
  EXPECT_EQ(numbers(list), (std::vector<uint16_t>{4, 2}));

  const uint16_t source[] = {9, 8, 7};
  list.setlist(3, source);
  EXPECT_EQ(numbers(list), (std::vector<uint16_t>{9, 8, 7}));
  list.clearlist();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.numbers, nullptr);
}

TEST(Precedence, CompareOpNumbersAnswersMinusOneForEqualNumbers)
{
  const uint16_t a = 3;
  const uint16_t b = 5;
  EXPECT_EQ(compareopnumbers(&b, &a), 1);
  EXPECT_EQ(compareopnumbers(&a, &b), -1);
  // Equal numbers do not give 0, so a caller cannot recognise duplicates by this result.
  EXPECT_EQ(compareopnumbers(&a, &a), -1);
}

TEST(LineTables, ExistFromLoadingAndCanBeRemade)
{
  ASSERT_NE(predlist, nullptr);
  ASSERT_NE(dissocprefs, nullptr);
  EXPECT_EQ(assocprefs[MAXNBROBJ - 1].number, -1);
  EXPECT_EQ(assocprefs[0].weight, 0.0f);
  EXPECT_STREQ(dissocprefs[17].name, "");
  EXPECT_EQ(succlist[MAXNBROBJ - 1].count, 0);

  ASSERT_TRUE(predlist[3].reserve(2));
  // The entry left here makes the count of 0 after linetablesinit prove that the lists were made
  // anew.
  predlist[3].append(1);
  linetablesexit();
  EXPECT_EQ(predlist, nullptr);
  EXPECT_EQ(assocprefs, nullptr);
  linetablesinit();
  ASSERT_NE(predlist, nullptr);
  EXPECT_EQ(predlist[3].count, 0);
  EXPECT_EQ(nassocprefs, 0);
}

struct rowsetup {
  const char* precedences;
  int32_t station;
  uint8_t movable;
};

std::vector<uint16_t> built(const std::vector<rowsetup>& rows, int32_t n, int32_t& direct)
{
  orgfileclass record(static_cast<int32_t>(rows.size()));
  for (size_t k = 0; k < rows.size(); ++k) {
    record.ops[k].precedences = rows[k].precedences;
    record.ops[k].station = rows[k].station;
    record.ops[k].movable = rows[k].movable;
  }
  EXPECT_TRUE(buildpredlist(record, n));
  // The result lives in the record, which ends with this function, so both parts are copied out.
  direct = record.preddirect;
  return {record.predbuffer.begin(), record.predbuffer.begin() + record.predcount};
}

TEST(BuildPredList, SortsTheTextAndAddsFixedOperationsOfTheStationBelow)
{
  using list = std::vector<uint16_t>;
  // Rows 7 and 9 are fixed on station 1; row 8 is movable there; rows 0
  // to 2 are on station 0.
  std::vector<rowsetup> line(11, rowsetup{"", -1, 1});
  for (int k : {0, 1, 2})
    line[k] = {"", 0, 0};
  line[7] = {"", 1, 0};
  line[8] = {"", 1, 1};
  line[9] = {"", 1, 0};
  const rowsetup unplaced{"", -1, 1};
  struct {
    const char* name;
    rowsetup row;
    rowsetup row3;
    list expected;
    int32_t direct;
  } cases[] = {
      {"sorted without repeats", {"3;1;3;2;", -1, 1}, unplaced, {1, 2, 3}, 3},
      {"blanks and empty pieces", {" 4; ;5", -1, 1}, unplaced, {4, 5}, 2},
      {"empty text", {"", -1, 1}, unplaced, {}, 0},
      {"fixed on station 2 gets the fixed rows of station 1", {"0;1;", 2, 0}, unplaced, {0, 1, 7, 9}, 2},
      {"a row already listed is not added twice", {"9;", 2, 0}, unplaced, {9, 7}, 1},
      {"a movable row gets none", {"0;", 2, 1}, unplaced, {0}, 1},
      {"a predecessor on its own station stops the additions", {"0;3;", 2, 0}, {"", 2, 1}, {0, 3}, 2},
      {"nothing below station 0", {"", 0, 0}, unplaced, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<rowsetup> rows = line;
    // Row 10 is the one whose list is built; row 3 matters where it is named as a predecessor on
    // the same station.
    rows[10] = c.row;
    rows[3] = c.row3;
    int32_t direct = -1;
    // For "9;" fixed on station 2, the text gives 9 and direct is 1; then 7 is appended and 9
    // skipped, giving 9, 7. Only the part from the text is sorted.
    EXPECT_EQ(built(rows, 10, direct), c.expected);
    EXPECT_EQ(direct, c.direct);
  }
}

TEST(BuildPredList, RefusesANumberThatIsNoOperation)
{
  orgfileclass record(3);
  // With three rows the valid numbers are 0 to 2, so 3 is the first one too high.
  for (const char* text : {"1;3;", "1;-1;", "1;x;"}) {
    SCOPED_TRACE(text);
    record.ops[0].precedences = text;
    EXPECT_FALSE(buildpredlist(record, 0));
  }
}

} // namespace

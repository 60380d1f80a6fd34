/*
 * Checks how texts of operator positions turn into bit masks. A positiontable gives each distinct
 * name its own bit: collectpositions fills it, wspositions reads a workstation's text against it
 * and may still add names, and oppositions refuses names it doesn't hold. The parsers share one
 * table and run in that order, because the later masks rest on bits given out earlier.
 */
#include "engine/product/operpositions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/product/perttesting.h"

namespace {

constexpr uint32_t any = anyposition;

// Each text goes through the three parsers in the order of the instance
// set-up: the names are collected, a workstation of three operators reads
// it, then an operation.
TEST(OperatorPositions, ParseTable)
{
  // Without a "!" no name is read, so "A+B" adds none and leaves the operation at any. In
  // "!A+B+C+D" the operation gets 1 + 2 + 4 + 8 = 15, while three operators take only 1, 2 and 4,
  // so the workstation's mask ends at 7.
  struct {
    const char* text;
    int32_t added;
    std::vector<std::string> names;
    int32_t wsentries;
    uint32_t wsmask;
    std::vector<uint32_t> bits;
    uint32_t opmask;
    const char* log;
  } cases[] = {
      {"M;X!A+B;C", 2, {"A", "B"}, 2, 3, {1, 2, any}, 3, ""},
      {"!*", 0, {}, 1, any, {any, any, any}, 0, ""},
      {"A+B", 0, {}, 0, 0, {any, any, any}, any, ""},
      {"!a+A", 2, {"a", "A"}, 2, 3, {1, 2, any}, 3, ""},
      {"!A+*+B", 2, {"A", "B"}, 3, any, {1, any, 2}, 3, ""},
      {"!A+B+C+D", 4, {"A", "B", "C", "D"}, 3, 7, {1, 2, 4}, 15,
       "Too many operator positions for ws 4. Excess above 3 ignored.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    recordingsink sink;
    positiontable table;
    EXPECT_EQ(collectpositions(c.text, table, &sink), c.added);
    std::vector<std::string> names;
    for (uint32_t k = 0; k < table.count(); ++k)
      names.push_back(table.name(k));
    EXPECT_EQ(names, c.names);

    // No case expects 0x55, so an output left unwritten would show.
    uint32_t mask = 0x55;
    std::vector<uint32_t> bits(3, 0x55);
    EXPECT_EQ(wspositions(c.text, 4, 3, table, mask, bits, &sink), c.wsentries);
    EXPECT_EQ(mask, c.wsmask);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(table.count(), c.names.size()) << "the workstation met no new name";

    oppositionrecord record;
    record.masks[1] = 9;
    // Bit 0x100 belongs to no name here and proves that the mask is or-ed in: with 3 it becomes
    // 0x103. An answer of any adds nothing.
    uint32_t opmask = 0x100;
    EXPECT_EQ(oppositions(c.text, record, 12, table, &opmask, &sink), 0);
    EXPECT_EQ(record.masks[0], c.opmask);
    EXPECT_EQ(record.masks[1], 0u) << "the list is ended";
    EXPECT_EQ(opmask, c.opmask == any ? 0x100u : (0x100u | c.opmask));
    EXPECT_EQ(sink.logtext(), c.log);
    EXPECT_TRUE(sink.shown.empty());
  }
}

TEST(OperatorPositions, SeventeenthNameIsRefused)
{
  std::string text = "!";
  for (int i = 0; i < 17; ++i)
    text += (i ? "+P" : "P") + std::to_string(i);
  recordingsink sink;
  positiontable table;
  EXPECT_EQ(collectpositions(text, table, &sink), -1);
  EXPECT_EQ(table.count(), 16u);
  EXPECT_EQ(table.bitof("P15"), 1u << 15);
  EXPECT_EQ(sink.logtext(), "Too many different operator positions. Maximum is 16.\n");
  EXPECT_EQ(sink.logs[0].first, 255u);

  // A workstation naming a 17th position fails silently and changes nothing.
  uint32_t mask = 0x55;
  std::vector<uint32_t> bits(2, 0x55);
  sink.logs.clear();
  // P0 is known and only Q finds the table full, yet neither output keeps a partial result.
  EXPECT_EQ(wspositions("!P0+Q", 0, 2, table, mask, bits, &sink), -1);
  EXPECT_EQ(mask, 0x55u);
  EXPECT_EQ(bits, (std::vector<uint32_t>{0x55, 0x55}));
  EXPECT_TRUE(sink.logs.empty());
}

TEST(OperatorPositions, WorkstationAddsNewNamesAndOperationRefusesUnknownOnes)
{
  recordingsink sink;
  positiontable table;
  ASSERT_EQ(collectpositions("!A", table, &sink), 1);
  uint32_t mask = 0;
  EXPECT_EQ(wspositions("!B+A", 1, 2, table, mask, {}, &sink), 2);
  EXPECT_EQ(mask, 3u);
  EXPECT_EQ(table.bitof("B"), 2u);

  oppositionrecord record;
  uint32_t opmask = 0x10;
  // A is found before Z fails, but its bit reaches neither the record nor opmask.
  EXPECT_EQ(oppositions("!A+Z;", record, 12, table, &opmask, &sink), -2);
  EXPECT_EQ(sink.shown, (std::vector<std::string>{"Unknown operator position 'Z' for op 12."}));
  EXPECT_EQ(record.masks[0], 0u) << "the record is left cleared";
  EXPECT_EQ(opmask, 0x10u);
  EXPECT_EQ(oppositions("!b", record, 3, table, nullptr, &sink), -2) << "names compare with their case";
}

} // namespace

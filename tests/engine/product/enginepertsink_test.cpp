/*
 * Runs the station time and position parsing with the engine's own control and sink, and checks
 * which host channel gets each message and how the abort flag ends a calculation.
 */
#include "engine/product/enginepertsink.h"

#include <gtest/gtest.h>

#include "engine/api/runflags.h"
#include "engine/product/operpositions.h"
#include "engine/product/pertstationtime.h"
#include "tests/engine/product/perttesting.h"
#include "tests/support/recordinghost.h"

namespace {

TEST(EnginePertSink, ReportsOnTheChannelsAndStopsOnFastAbort)
{
  recordinghost host;
  teststation station(2, 1);
  station.edge(0, 1).edge(1, 0);
  pertscratch scratch;
  perttimelines lines;
  EXPECT_EQ(pertstationtime(scratch, station.view(), lines, enginepertcontrol()), pertnever);
  auto log = host.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].style, 255u);
  EXPECT_EQ(log[0].text, "Precedence cycle among the 2 operations of a station.\n");

  positiontable table;
  oppositionrecord record;
  EXPECT_EQ(oppositions("!X", record, 5, table, nullptr, enginepertsink()), -2);
  EXPECT_EQ(host.messages(), (std::vector<std::string>{"Unknown operator position 'X' for op 5."}));

  // The flag is global. The same cyclic station now answers 0 instead of pertnever, and
  // clearrunflags keeps the flag from reaching later tests.
  fastabortflag = 1;
  EXPECT_EQ(pertstationtime(scratch, station.view(), lines, enginepertcontrol()), 0.0);
  clearrunflags();
}

} // namespace

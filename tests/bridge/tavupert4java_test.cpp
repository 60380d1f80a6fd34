// The PERT service's core: what it refuses, where it looks for an
// operation's keys and the workers' positions, and predecessor lists of
// any length.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bridge/tavupert4java.h"

namespace {

struct pertop {
  int id;
  int operators;
  std::string time;
  std::string preds; // the PREDS value, its last character included
  std::string position = "";
};

// A request in the front end's form.
std::string request(const std::string& workers, const std::vector<pertop>& ops, const std::string& position = "")
{
  std::string text = "NOFWORKERS=" + workers + " ";
  if (!position.empty())
    text += "POSITION=" + position + " ";
  for (const pertop& op : ops) {
    text += "OPERATION=" + std::to_string(op.id) + " NOPERATORS=" + std::to_string(op.operators) + " TIME=" +
            op.time + " LINK=0 PREDS=" + op.preds + " ";
    if (!op.position.empty())
      text += "POSITION=" + op.position + " ";
  }
  return text;
}

std::string line(int id, const std::string& start, const std::string& workers)
{
  return "BEGIN OPERATION=" + std::to_string(id) + " STARTTIME=" + start + " WORKERLIST=" + workers + " END\n";
}

TEST(PertService, RefusesWhatItCannotTime)
{
  const pertop one{0, 1, "1", ";"};
  struct refused {
    const char* what;
    std::string text;
  };
  const std::vector<refused> cases = {
      {"a negative operation number", request("1", {{-1, 1, "1", ";"}})},
      {"an operation twice", request("1", {one, {0, 1, "2", ";"}})},
      {"256 workers", request("256", {one})},
      {"a negative number of workers", request("-1", {one})},
      {"a number of workers beyond int32", request("99999999999999999999", {one})},
      {"256 operators", request("1", {{0, 256, "1", ";"}})},
      {"a negative duration", request("1", {{0, 1, "-1", ";"}})},
      {"an infinite duration", request("1", {{0, 1, "inf", ";"}})},
      {"a duration beyond a float", request("1", {{0, 1, "1e39", ";"}})},
      {"a duration beyond a double", request("1", {{0, 1, "1e999", ";"}})},
      {"a duration of 1e30", request("1", {{0, 1, "1e30", ";"}})},
      {"a duration of 1e35", request("2", {{0, 1, "1e35", ";"}, {1, 1, "1", "0;"}})},
      {"durations that reach 1e29 together", request("1", {{0, 1, "6e28", ";"}, {1, 1, "6e28", ";"}})},
      {"an operation its own predecessor", request("1", {{4, 1, "1", "4;"}})},
      {"a cycle of three", request("2", {{0, 1, "1", "2;"}, {1, 1, "1", "0;"}, {2, 1, "1", "1;"}})},
      {"17 position names", request("1", {{0, 1, "1", ";", "!a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p+q;"}})},
      {"17 position names with the workers'",
       request("1", {{0, 1, "1", ";", "!a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p;"}}, "!q;")},
  };
  for (const refused& c : cases)
    EXPECT_EQ(putpert(c.text).answer, pertloadfailure) << c.what << ": " << c.text;
}

// Long durations that the timing can still book are scheduled: every
// operation gets a worker.
TEST(PertService, SchedulesLongDurationsItCanBook)
{
  const std::string answer = putpert(request("1", {{0, 1, "4e28", ";"}, {1, 1, "4e28", "0;"}})).answer;
  // The second starts where the first ends, as single precision holds it.
  char end[64];
  std::snprintf(end, sizeof end, "%.2f", static_cast<double>(4e28f));
  EXPECT_EQ(answer, line(0, "0.00", "0;") + line(1, end, "0;")) << answer;
}

TEST(PertService, RefusesAFieldThatHoldsNoNumber)
{
  // One worker, one operation of 2: each case changes one field's value.
  const auto text = [](const std::string& workers, const std::string& id, const std::string& operators,
                       const std::string& time, const std::string& link) {
    return "NOFWORKERS=" + workers + " OPERATION=" + id + " NOPERATORS=" + operators + " TIME=" + time +
           " LINK=" + link + " PREDS=; ";
  };
  ASSERT_EQ(putpert(text("1", "0", "1", "2", "0")).answer, line(0, "0.00", "0;"));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"an operation x", text("1", "x", "1", "2", "0")},
      {"an operation 3x", text("1", "3x", "1", "2", "0")},
      {"an empty operation", text("1", "", "1", "2", "0")},
      {"an operation 1.5", text("1", "1.5", "1", "2", "0")},
      {"workers x", text("x", "0", "1", "2", "0")},
      {"workers 1,5", text("1,5", "0", "1", "2", "0")},
      {"operators one", text("1", "0", "one", "2", "0")},
      {"a time 2s", text("1", "0", "1", "2s", "0")},
      {"a time 2,5", text("1", "0", "1", "2,5", "0")},
      {"an empty time", text("1", "0", "1", "", "0")},
      {"a link x", text("1", "0", "1", "2", "x")},
      {"a link 0x1", text("1", "0", "1", "2", "0x1")},
  };
  for (const auto& [what, request] : cases) {
    EXPECT_EQ(putpert(request).answer, pertloadfailure) << what << ": " << request;
    OrgDataPert record;
    EXPECT_TRUE(decodepert(request, record)) << what;
    EXPECT_FALSE(record.numeric) << what;
  }
  // In the second operation as in the first.
  EXPECT_EQ(putpert(text("1", "0", "1", "2", "0") + "OPERATION=x NOPERATORS=1 TIME=1 LINK=0 PREDS=; ").answer,
            pertloadfailure);
}

TEST(PertService, LooksForAKeyOnlyAmongTheWordsOfItsOperation)
{
  // Operation 0 has no LINK=: the next operation's is not taken for it.
  const std::string text =
      "NOFWORKERS=1 OPERATION=0 NOPERATORS=1 TIME=1 PREDS=; OPERATION=1 NOPERATORS=1 TIME=1 LINK=0 PREDS=; ";
  EXPECT_EQ(putpert(text).answer, pertfailure);
  OrgDataPert record;
  EXPECT_FALSE(decodepert(text, record));
}

TEST(PertService, TakesTheWorkersPositionsOnlyBeforeTheFirstOperation)
{
  // Operation 1 works at position C, operation 0 at B. Workers at any
  // position take the longer operation 1 first on worker 0; workers whose
  // list puts worker 0 at B leave C to worker 1.
  const std::vector<pertop> ops = {{0, 1, "3", ";", "!B;"}, {1, 1, "5", ";", "!C;"}};
  EXPECT_EQ(putpert(request("2", ops)).answer, line(0, "0.00", "1;") + line(1, "0.00", "0;"));
  EXPECT_EQ(putpert(request("2", ops, "!B;")).answer, line(0, "0.00", "0;") + line(1, "0.00", "1;"));
  OrgDataPert record;
  ASSERT_TRUE(decodepert(request("2", ops), record));
  EXPECT_EQ(record.position, "");
  ASSERT_EQ(record.operations.size(), 2u);
  EXPECT_EQ(record.operations[0].position, "!B;");
}

TEST(PertService, KeepsPredecessorListsOfAnyLength)
{
  // 300 operations of 1 on one worker, then one after all of them: its
  // list is over 1000 characters long.
  std::vector<pertop> ops;
  std::string all;
  for (int i = 0; i < 300; ++i) {
    ops.push_back({i, 1, "1", ";"});
    all += std::to_string(i) + ";";
  }
  ops.push_back({300, 1, "2", all});
  ASSERT_GT(all.size(), 1000u);
  const std::string answer = putpert(request("1", ops)).answer;
  EXPECT_NE(answer.find(line(300, "300.00", "0;")), std::string::npos) << answer.substr(answer.size() - 200);
}

TEST(PertService, PassesOverPredecessorsThatAreNoOperations)
{
  // 2 is below the table size but not in the request; "x" and "" are no
  // numbers; "-3" lies outside the table.
  const std::string answer = putpert(request("1", {{0, 1, "4", ";"}, {5, 1, "1", "2;x;;-3;0;"}})).answer;
  EXPECT_EQ(answer, line(0, "0.00", "0;") + line(5, "4.00", "0;"));
}

} // namespace

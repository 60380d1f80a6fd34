// The text services' cores called from several threads at once answer as
// they answer one call at a time: they share no state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bomgraph.h"
#include "bridge/tavupert4java.h"

namespace {

// The text ends in a space, so operations can be strung together into one request.
std::string op(int id, int operators, const std::string& time, const std::string& preds)
{
  return "OPERATION=" + std::to_string(id) + " NOPERATORS=" + std::to_string(operators) + " TIME=" + time +
         " LINK=0 PREDS=" + preds + " ";
}

TEST(ServicesThreads, AnswerAsOneCallAtATime)
{
  std::string large = "NOFWORKERS=5 ";
  // Every fourth operation starts a new chain and the others wait for the one before: 1 follows 0,
  // 3 follows 2, 4 follows none. At most 3 operators are asked of 5 workers.
  for (int i = 0; i < 300; ++i)
    large += op(i, 1 + i % 3, std::to_string(1 + i % 7), i % 4 == 0 || i == 0 ? ";" : std::to_string(i - 1) + ";");
  // The last request is a cycle of two operations, so a refusal is compared as well.
  const std::vector<std::string> requests = {
      large,
      "NOFWORKERS=3 POSITION=!A+B+A; " + op(7, 2, "4", ";") + "POSITION=!A; " + op(8, 1, "2.25", "7;"),
      "NOFWORKERS=1 " + op(0, 1, "1", "1;") + op(1, 1, "1", "0;"),
  };
  // The last tree announces three nodes but holds one line, which exercises the read failure.
  const std::vector<std::string> trees = {
      "4\n0,-1,0,0,,r,,0,0,0,\n1,30,0,0,0,n,,0,0,0,\n2,-1,0,0,0,i,,0,0,0,\n3,-1,0,0,1,r,,0,0,0,\n",
      "2\n0,-1,0,0,1,r,,0,0,0,\n1,-1,0,0,0,r,,0,0,0,\n",
      "3\n0,-1,0,0,,r,,0,0,0,\n",
  };
  std::vector<std::string> serial;
  for (const std::string& r : requests)
    serial.push_back(putpert(r).answer);
  for (const std::string& t : trees)
    serial.push_back(evaluatebomtree(t, 0).answer);
  // One line per operation shows that the large request was really scheduled.
  ASSERT_EQ(std::count(serial[0].begin(), serial[0].end(), '\n'), 300) << serial[0];

  std::vector<std::vector<std::string>> answers(8);
  std::vector<std::thread> threads;
  // Each thread appends only to its own list, and the outer vector is never resized while they
  // run.
  for (auto& own : answers)
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        for (const std::string& r : requests)
          own.push_back(putpert(r).answer);
        for (const std::string& t : trees)
          own.push_back(evaluatebomtree(t, 0).answer);
      }
    });
  for (std::thread& t : threads)
    t.join();
  for (const auto& own : answers) {
    ASSERT_EQ(own.size(), 5 * serial.size());
    // A round adds six answers in the serial order, so answer 7 is compared with serial answer 1.
    for (size_t i = 0; i < own.size(); ++i)
      EXPECT_EQ(own[i], serial[i % serial.size()]) << i;
  }
}

} // namespace

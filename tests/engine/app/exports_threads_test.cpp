// Calls from a second thread while Optimize searches on the run thread,
// with and without worker threads: stop requests and the counter queries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/framework/population.h"
#include "tests/engine/layers/multiproduct/mplbtesting.h"
#include "tests/engine/layers/multiproduct/randomline.h"

namespace {

class StopFromAnotherThread : public testing::TestWithParam<uint32_t /*threadconfig*/> {};

// A thread that makes `request` once the search runs: the search's first
// progress line is written after the members are built, so the stop lands
// in the generations, however slowly the load went.
std::thread stopwhensearching(recordinghost& host, uint8_t (*request)())
{
  auto searching = std::make_shared<std::atomic<bool>>(false);
  host.aftertext([searching](const std::string& text) {
    if (text.find(" age ") != std::string::npos)
      searching->store(true);
  });
  return std::thread([searching, request] {
    while (!searching->load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    request();
  });
}

TEST_P(StopFromAnotherThread, FastAbortEndsTheSearchAndLeavesNothingToReturn)
{
  mplbfixture run(GetParam(), 16);
  ASSERT_TRUE(run.started);
  std::string text = randomline::make(30, 11).text();
  intptr_t handle = setinstancememio(text.data(), &run.result);
  ASSERT_NE(handle, 0) << everything(run.host);
  // No limit the search would reach by itself.
  setstep(0);
  setmaxage(1000000);
  std::thread stopper = stopwhensearching(run.host, &fastabortrequest);
  int32_t reason = Optimize(handle, 0);
  stopper.join();
  EXPECT_EQ(reason, TAVU_STOP_USERBREAK);
  EXPECT_EQ(instanceready.load(), 0);
  EXPECT_EQ(ga_canclose(0, 0), 1);
  EXPECT_TRUE(run.host.questions().empty());
  EXPECT_EQ(run.result, nullptr);
  // Every following search stops at once.
  int32_t generation = run.pop->generation;
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_USERBREAK);
  EXPECT_EQ(run.pop->generation, generation);
}

TEST_P(StopFromAnotherThread, AbortEndsTheSearchAsAUserBreak)
{
  mplbfixture run(GetParam(), 16);
  ASSERT_TRUE(run.started);
  std::string text = randomline::make(30, 12).text();
  intptr_t handle = setinstancememio(text.data(), &run.result);
  ASSERT_NE(handle, 0);
  setstep(0);
  setmaxage(1000000);
  std::thread stopper = stopwhensearching(run.host, &abortrequest);
  EXPECT_EQ(Optimize(handle, 0), TAVU_STOP_USERBREAK);
  stopper.join();
  EXPECT_EQ(abortflag.load(), 0);
  // The search can go on, and a close now asks the instance.
  setstep(run.pop->genthisrun + 1);
  EXPECT_EQ(Optimize(0, 0), TAVU_STOP_GENSTEP);
  run.host.answer({true});
  EXPECT_EQ(ga_canclose(0, 0), 1);
  EXPECT_NE(run.result, nullptr);
}

TEST_P(StopFromAnotherThread, CleanupIsRefusedWhileASearchRuns)
{
  mplbfixture run(GetParam(), 16);
  ASSERT_TRUE(run.started);
  std::string text = randomline::make(30, 13).text();
  intptr_t handle = setinstancememio(text.data(), &run.result);
  ASSERT_NE(handle, 0);
  setstep(0);
  setmaxage(1000000);
  // The abort waits for the search: a run of a new line clears the stops
  // asked for before it, and the clean-up may come before that.
  std::thread stopper = stopwhensearching(run.host, &abortrequest);
  std::thread search([handle] { Optimize(handle, 0); });
  while (!runactive())
    std::this_thread::yield();
  ga_cleanup();
  EXPECT_NE(gapopulation, nullptr);
  EXPECT_NE(curinstance, nullptr);
  EXPECT_NE(run.host.logtext().find("Clean-up refused: a run is active."), std::string::npos);
  stopper.join();
  search.join();
  EXPECT_FALSE(runactive());
}

// The window thread reads the run's counters while the search runs: the
// generation count only grows, the age stays within it, and the limits read
// back as set.
TEST_P(StopFromAnotherThread, CountersReadWhileASearchRuns)
{
  mplbfixture run(GetParam(), 16);
  ASSERT_TRUE(run.started);
  std::string text = randomline::make(30, 14).text();
  intptr_t handle = setinstancememio(text.data(), &run.result);
  ASSERT_NE(handle, 0);
  setstep(0);
  setmaxage(1000000);
  std::thread search([handle] { Optimize(handle, 0); });
  int32_t seen = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (seen < 20 && std::chrono::steady_clock::now() < deadline) {
    int32_t generation = 0;
    int32_t age = 0;
    ASSERT_EQ(getgenandage(&generation, &age), 1);
    EXPECT_EQ(getmaxage(), 1000000);
    EXPECT_EQ(getgenstep(), 0);
    // The load sets the count to -1; the search counts from there.
    if (generation <= 0)
      continue;
    EXPECT_GE(generation, seen);
    EXPECT_GE(age, 0);
    EXPECT_LE(age, generation + 1);
    seen = generation;
  }
  abortrequest();
  search.join();
  EXPECT_GE(seen, 20);
  EXPECT_GE(static_cast<int32_t>(run.pop->generation), seen);
}

INSTANTIATE_TEST_SUITE_P(Threads, StopFromAnotherThread, testing::Values(1u, 40u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return info.param == 1 ? std::string("MasterAlone") : std::string("FourWorkers");
                         });

} // namespace

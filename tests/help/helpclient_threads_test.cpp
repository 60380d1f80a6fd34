#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "bridge/helpclient.h"

// The help client called from several threads at once, with a stand-in for
// the browser that keeps its socket open and reads nothing ("sleep").

namespace {

TEST(HelpClientThreads, ConcurrentPagesShareOneBrowser)
{
  HelpClient client("/nonexistent");
  client.setup(1, "/bin/sleep", "", "60");
  ASSERT_EQ(client.commandline(), (std::vector<std::string>{"/bin/sleep", "60"}));
  std::vector<std::thread> threads;
  std::vector<std::set<pid_t>> seen(4);
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&client, &seen, t] {
      for (int page = 0; page < 10; ++page) {
        client.show("page.htm");
        seen[t].insert(client.browser());
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  std::set<pid_t> all;
  for (const auto& pids : seen)
    all.insert(pids.begin(), pids.end());
  ASSERT_EQ(all.size(), 1u);
  const pid_t browser = *all.begin();
  EXPECT_GT(browser, 0);
  client.quit();
  EXPECT_EQ(client.browser(), -1);
  ::kill(browser, SIGKILL);
  ::waitpid(browser, nullptr, 0);
}

} // namespace

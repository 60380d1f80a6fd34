/*
 * Installs a log callback through settxtwritefunc and calls txtwrite from several threads to check
 * how deliveries are serialized. The first test lets four threads write at once and looks for
 * overlapping callbacks or text that changes under them. The second keeps one callback busy past
 * the channel's wait and checks that the next caller still gets through. The callbacks record into
 * globals, which the tests read only once the writing threads are joined.
 */
#include "engine/api/channels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/callbacks.h"

namespace {

using namespace std::chrono_literals;

std::mutex seenlock;
std::vector<std::string> seen;
std::atomic<int> inside{0};
std::atomic<bool> overlapped{false};

void recordone(uint32_t, const char* text)
{
  // fetch_add answers the value before the addition, so anything but 0 means another thread is
  // still between this line and the fetch_sub below.
  if (inside.fetch_add(1) != 0)
    overlapped = true;
  std::string copy = text;
  // The pause widens the window in which a second delivery could overlap this one or overwrite its
  // text.
  std::this_thread::sleep_for(std::chrono::microseconds(50));
  {
    std::lock_guard lock(seenlock);
    seen.push_back(copy + "|" + text); // the text must not change while the callback runs
  }
  inside.fetch_sub(1);
}

TEST(LogChannel, ConcurrentWritersAreDeliveredOneAtATimeAndIntact)
{
  createchannelsemaphores();
  settxtwritefunc(&recordone);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        txtwrite(0, "thread %d line %d", t, i);
    });
  for (auto& writer : writers)
    writer.join();
  resethostcallbacks();

  EXPECT_FALSE(overlapped.load());
  ASSERT_EQ(seen.size(), 200u);
  std::set<std::string> distinct;
  for (const std::string& entry : seen) {
    auto bar = entry.find('|');
    EXPECT_EQ(entry.substr(0, bar), entry.substr(bar + 1));
    distinct.insert(entry.substr(0, bar));
  }
  EXPECT_EQ(distinct.size(), 200u);
}

std::atomic<bool> firstentered{false};
std::mutex blocklock;
std::vector<std::string> delivered;

void blockfirst(uint32_t, const char* text)
{
  std::string copy = text;
  if (copy == "first") {
    firstentered = true;
    std::this_thread::sleep_for(2500ms);
  }
  std::lock_guard lock(blocklock);
  delivered.push_back(copy + "|" + text);
}

TEST(LogChannel, ABlockedCallbackLetsTheNextCallerThroughAfterTheWait)
{
  createchannelsemaphores();
  settxtwritefunc(&blockfirst);
  std::thread holder([] { txtwrite(0, "first"); });
  // The clock may start only once "first" is inside the callback; otherwise "second" could take
  // the channel first and not wait at all.
  while (!firstentered.load())
    std::this_thread::sleep_for(1ms);
  auto start = std::chrono::steady_clock::now();
  txtwrite(0, "second");
  auto waited = std::chrono::steady_clock::now() - start;
  holder.join();
  resethostcallbacks();

  EXPECT_GE(waited, 1900ms);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0], "second|second") << "the late caller was let through before the holder finished";
  EXPECT_EQ(delivered[1], "first|first") << "the holder's text stays its own";
  // The channel is free again: nothing was released twice or kept.
  settxtwritefunc(&blockfirst);
  txtwrite(0, "third");
  resethostcallbacks();
  EXPECT_EQ(delivered.back(), "third|third");
}

} // namespace

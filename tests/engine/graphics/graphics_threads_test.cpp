// A threaded search whose charts are drawn as a host draws them: on a
// window thread of its own, which the run thread's drawing requests reach
// through synchronous calls. Every drawing call is made on the window
// thread, and (under ThreadSanitizer) nothing races.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/api/tavumgga.h"
#include "tests/engine/graphics/charttesting.h"

namespace {

// A thread that runs what it is handed, one call at a time, while the
// caller waits.
class windowthread {
public:
  windowthread() : thread_([this] { loop(); }) {}
  ~windowthread()
  {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  std::thread::id id() const { return thread_.get_id(); }
  void run(const std::function<void()>& call)
  {
    if (std::this_thread::get_id() == id()) {
      call();
      return;
    }
    std::unique_lock lock(mutex_);
    const uint64_t ticket = ++posted_;
    calls_.push_back(call);
    wake_.notify_all();
    done_.wait(lock, [&] { return finished_ >= ticket; });
  }

private:
  void loop()
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !calls_.empty(); });
      if (calls_.empty())
        return;
      std::function<void()> call = std::move(calls_.front());
      calls_.pop_front();
      lock.unlock();
      call();
      lock.lock();
      ++finished_;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::function<void()>> calls_;
  uint64_t posted_ = 0, finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

// The host: window selections and drawing requests handed to the window
// thread; the surfaces and the counts are the window thread's alone.
struct threadedhost {
  windowthread window;
  std::array<recordingdc, 4> surfaces;
  int repaints = 0;
  int requests = 0;
};
threadedhost* host = nullptr;

void onselect(int32_t w)
{
  host->window.run([w] { pushgrenv(w >= 0 && w < 4 ? host->surfaces[static_cast<size_t>(w)].dc() : nullptr); });
}
int32_t onrequest(void* individual, int32_t a, int32_t b)
{
  int32_t answer = 0;
  host->window.run([&] {
    ++host->requests;
    answer = graphdisplayglobal(individual, a, b);
  });
  return answer;
}
void onrepaint()
{
  host->window.run([] { ++host->repaints; });
}

TEST(GraphicsThreads, ASearchWithWorkersDrawsOnTheWindowThreadOnly)
{
  for (uint32_t config : {41u, 40u}) {
    SCOPED_TRACE("config " + std::to_string(config));
    tavufixture f(config, 16);
    ASSERT_TRUE(f.started);
    threadedhost h;
    host = &h;
    setselectgrdevice(onselect);
    setgraphrequestfunc(onrequest);
    setrepaintfunc(onrepaint);

    std::string text = solvableline(9);
    char* result = nullptr;
    const intptr_t handle = setinstancememio(text.data(), &result);
    ASSERT_NE(handle, 0) << everything(f.host);
    setstep(12);
    const int32_t reason = Optimize(handle, 0);
    EXPECT_TRUE(reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_CONDITION) << reason << everything(f.host);
    // The window thread draws the best solution once more while the run
    // thread is idle, as a population view would.
    h.window.run([] { graphdisplayindi(0); });

    setselectgrdevice(nullptr);
    setgraphrequestfunc(nullptr);
    setrepaintfunc(nullptr);
    h.window.run([] { pushgrenv(nullptr); });
    host = nullptr;
    EXPECT_GT(h.requests, 2);
    EXPECT_GT(h.repaints, 2);
    size_t drawn = 0;
    for (const recordingdc& s : h.surfaces)
      for (const drawcall& call : s.calls()) {
        ++drawn;
        ASSERT_EQ(call.thread, h.window.id());
      }
    EXPECT_GT(h.surfaces[0].drawings().size(), 20u);
    EXPECT_GT(h.surfaces[2].drawings().size(), 5u);
    EXPECT_GT(drawn, 0u);
    freedata4ext(handle);
    std::free(result);
  }
}

// The graph windows' events arrive on the window thread while a search
// with workers runs, as a host's event loop delivers them between the
// run's drawing requests: the clicks and the popups wait for the run's
// end, and nothing races with the search. After the run a click on a
// station draws its details on the window thread.
TEST(GraphicsThreads, EventsDuringASearchRaceWithNothing)
{
  tavufixture f(41, 16);
  ASSERT_TRUE(f.started);
  threadedhost h;
  host = &h;
  setselectgrdevice(onselect);
  setgraphrequestfunc(onrequest);
  setrepaintfunc(onrepaint);

  std::string text = solvableline(9);
  char* result = nullptr;
  const intptr_t handle = setinstancememio(text.data(), &result);
  ASSERT_NE(handle, 0) << everything(f.host);
  setstep(12);
  std::atomic<bool> running{true};
  std::atomic<int> delivered{0};
  std::thread events([&] {
    while (running.load()) {
      h.window.run([&] {
        char* items[22] = {};
        grmousedn(27, 100, 0);
        grmousedn(60, 500, 1);
        grpopup(27, 100, 0, items);
        grpopupoptcall(27, 100, 0, 0);
        grpopupoptcall(27, 100, 1, 0);
        grmousewheel(27, 100, 0, 1);
        grkeydn(11, 2, 27, 100, 0);
        cmdgrkeydn(11, 2, 27, 100);
        grmouseup(27, 100, 0);
        grmouseok4drag(27, 100, 0);
        grmousedrag(27, 100, 40, 120, 0);
        grmousedrop(27, 100, 40, 120, 0);
        grmousehint(27, 100, 0);
        ++delivered;
      });
      std::this_thread::yield();
    }
  });
  const int32_t reason = Optimize(handle, 0);
  running = false;
  events.join();
  EXPECT_TRUE(reason == TAVU_STOP_GENSTEP || reason == TAVU_STOP_CONDITION) << reason << everything(f.host);
  EXPECT_GT(delivered.load(), 0);

  h.window.run([&] {
    graphdisplayindi(0);
    h.surfaces[1].clear();
    grmousedn(27, 100, 0);
  });
  setselectgrdevice(nullptr);
  setgraphrequestfunc(nullptr);
  setrepaintfunc(nullptr);
  h.window.run([] { pushgrenv(nullptr); });
  host = nullptr;
  bool titled = false;
  for (const drawcall& call : h.surfaces[1].calls())
    titled |= call.text.rfind("Ws 0: ", 0) == 0;
  EXPECT_TRUE(titled);
  for (const recordingdc& s : h.surfaces)
    for (const drawcall& call : s.calls())
      ASSERT_EQ(call.thread, h.window.id());
  freedata4ext(handle);
  std::free(result);
}

} // namespace

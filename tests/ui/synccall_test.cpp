/*
 * Checks how host callbacks made on other threads reach the window thread, which is the test's own
 * thread here. While a SyncCallPump exists, such a call is handed over and its caller waits for
 * the result; the window thread serves it from its event loop, from a modal box's loop or while it
 * waits on the call queue. The tests also cover a message arriving while a box is up and calls
 * made after the pump has gone.
 */
#include "ui/synccall.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/callqueue.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/recordingprompts.h"
#include "ui/hostcallbacks.h"
#include "ui/txtlog.h"
#include "ui/uiglobals.h"

namespace {

// Text in this style is expected to come out bold, which shows that the style crosses the threads
// along with the text.
constexpr uint32_t workerlinestyle = 0x10000FF;

TEST(SyncCall, AWorkersLogWriteIsServedWhileTheWindowThreadAsksARunThreadsQuestion)
{
  SyncCallPump pump;
  TxtLogPane pane;
  SetTxtLogPane(&pane);
  auto previous = installprompts(std::make_unique<QtPrompts>());

  // -1 means no answer yet; a call that fails gives 0 and Yes gives 1.
  std::atomic<int> answer{-1};
  std::atomic<bool> workerdone{false};
  std::thread worker;
  // The run thread's question opens a modal box on the window thread.
  std::thread runthread([&] { answer = MMIYesNo("Go on?", 0, 0); });

  // Inside the box's own loop: once it is up, the window thread writes to
  // the log itself (directly: a second hand-over would wait for itself) and
  // a worker writes to it; once the worker's line is there, Yes is pressed.
  bool boxseen = false, logwhilebox = false;
  QTimer driver;
  // The timer fires in the outer loop as well as in the box's own, so ticks that find no box do
  // nothing.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    if (!boxseen) {
      boxseen = true;
      EXPECT_TRUE(MsgBoxOpen.load());
      EXPECT_TRUE(InSyncCall.load());
      MMITxtWrite(0, "window line\n");
      // Started only now, so that its write is certain to be handed over while the box is up.
      worker = std::thread([&] {
        MMITxtWrite(workerlinestyle, "worker line\n");
        workerdone = true;
      });
    } else if (workerdone.load()) {
      // Read before the click, since a line found after the box closed would prove nothing.
      logwhilebox = pane.document()->lastBlock().text() == "worker line";
      box->button(QMessageBox::Yes)->click();
    }
  });
  driver.start(5);
  QElapsedTimer clock;
  clock.start();
  // Processing events is what serves the run thread's question; the time limit ends the wait if no
  // answer comes.
  while (answer.load() == -1 && clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  driver.stop();
  runthread.join();
  // The worker exists only if a box was seen.
  if (worker.joinable())
    worker.join();
  installprompts(std::move(previous));
  SetTxtLogPane(nullptr);

  EXPECT_EQ(answer.load(), 1);
  EXPECT_TRUE(boxseen);
  EXPECT_TRUE(logwhilebox) << "the worker's line was not written while the box was up";
  EXPECT_EQ(pane.document()->firstBlock().text(), "window line");
  QTextCursor cursor(pane.document());
  // The format is that of the character before the cursor, so one step into the block reads the
  // first letter of the worker's line.
  cursor.setPosition(pane.document()->lastBlock().position() + 1);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(MsgBoxOpen.load());
  EXPECT_FALSE(HostDialogOpen.load());
  EXPECT_FALSE(InSyncCall.load());
}

TEST(SyncCall, AHandedOverCallbackRunsOnTheWindowThreadForItsCaller)
{
  SyncCallPump pump;
  auto recording = std::make_unique<RecordingPrompts>();
  RecordingPrompts& prompts = *recording;
  prompts.answer = QString("12");
  auto previous = installprompts(std::move(recording));

  char buffer[TextBufferBytes] = "";
  std::atomic<int> result{-1};
  std::thread runthread([&] {
    result = MMIGetText("Number of threads to run:", buffer);
    // Wakes the waiting window thread to test its condition again, so it has to follow the storing
    // of the result.
    kvp::callqueue().notify();
  });
  // A wait of the window thread for another thread serves its calls.
  kvp::callqueue().waitdraining([&] { return result.load() != -1; });
  runthread.join();
  const auto done = installprompts(std::move(previous)); // keeps `prompts` alive

  EXPECT_EQ(result.load(), 1);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(prompts.thread, std::this_thread::get_id());
  EXPECT_TRUE(prompts.insynccall);
  EXPECT_FALSE(InSyncCall.load());
}

TEST(SyncCall, AMessageHandedOverWhileABoxIsUpIsDropped)
{
  SyncCallPump pump;
  auto recording = std::make_unique<RecordingPrompts>();
  RecordingPrompts& prompts = *recording;
  auto previous = installprompts(std::move(recording));

  for (bool boxup : {true, false}) {
    // The flag alone stands for an open box; the second round clears it, which the direct call
    // below relies on.
    MsgBoxOpen = boxup;
    std::atomic<bool> done{false};
    std::thread runthread([&] {
      MMIMsg(boxup ? "dropped" : "shown", 0, 0);
      done = true;
      kvp::callqueue().notify();
    });
    kvp::callqueue().waitdraining([&] { return done.load(); });
    runthread.join();
  }
  MMIMsg("on the window thread", 0, 0);
  const auto mine = installprompts(std::move(previous));
  EXPECT_EQ(prompts.messages, (QStringList{"shown", "on the window thread"}));
}

TEST(SyncCall, WithoutAPumpCallsFromOtherThreadsFailAtOnce)
{
  {
    SyncCallPump pump; // opened and closed again: the loop has ended
  }
  TxtLogPane pane;
  SetTxtLogPane(&pane);
  std::atomic<int> answer{-1};
  std::thread late([&] {
    MMITxtWrite(0, "late\n");
    answer = MMIYesNo("Still there?", 0, 0);
  });
  // Nothing serves the queue during this join, so it ends only because both calls return without
  // waiting.
  late.join();
  SetTxtLogPane(nullptr);
  EXPECT_EQ(answer.load(), 0);
  EXPECT_TRUE(pane.document()->isEmpty());
}

} // namespace

/*
 * Drives the log, message, question and work text channels, with a recording host or with none,
 * and compares what reaches the host. Callbacks, run flags and the monitor switch are global, so
 * the fixture resets them after each test.
 */
#include "engine/api/channels.h"

#include <gtest/gtest.h>

#include "engine/api/callbacks.h"
#include "engine/api/runflags.h"
#include "tests/support/recordinghost.h"

namespace {

class Channels : public testing::Test {
protected:
  void TearDown() override
  {
    resethostcallbacks();
    clearrunflags();
    setmonitoravailable(0);
  }
};

TEST_F(Channels, WithoutAHostQuestionsAreAnsweredYesAndMenusZero)
{
  EXPECT_TRUE(askyn(-1, "Continue?"));
  EXPECT_EQ(hostcall(menufunc)(nullptr), 0);
  showmsg(-1, "dropped");
  txtwrite(0, "dropped\n");
  int32_t x = 7, y = 7;
  hostcall(getmouseposfunc)(0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Channels, LogKeepsStyleAndTextQuestionsLoseEmphasis)
{
  recordinghost host;
  host.answer({false});
  // The width in %3u pads 3 to two blanks and the digit; the log keeps the emphasis characters,
  // while questions and messages drop them.
  txtwrite(0x10000FF, "\r%3u of %u done. %cword%c", 3u, 8u, emphasis, emphasis);
  EXPECT_FALSE(askyn(-1, "Stop on %cbenchmarks?%c ", emphasis, emphasis));
  showmsg(-1, "Procedure %cnot defined.%c ", emphasis, emphasis);

  auto log = host.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].style, 0x10000FFu);
  EXPECT_EQ(log[0].text, "\r  3 of 8 done. \xE6word\xE6");
  EXPECT_EQ(host.questions(), std::vector<std::string>{"Stop on benchmarks? "});
  EXPECT_EQ(host.messages(), std::vector<std::string>{"Procedure not defined. "});
}

TEST_F(Channels, FastAbortSilencesOnlyTheLog)
{
  recordinghost host;
  // With the monitor on, work text would show, so its arrival proves that the abort flag does not
  // stop it.
  setmonitoravailable(1);
  fastabortflag = 1;
  txtwrite(0, "silent\n");
  worktext("** Cross");
  EXPECT_TRUE(host.log().empty());
  EXPECT_EQ(host.worktexts(), std::vector<std::string>{"** Cross"});
}

TEST_F(Channels, WorkTextNeedsTheMonitor)
{
  recordinghost host;
  worktext("before");
  // The low byte of 0x100 is zero, so this still counts as no monitor.
  setmonitoravailable(0x100); // only the low byte counts
  worktext("still before");
  setmonitoravailable(1);
  worktext("shown");
  EXPECT_EQ(host.worktexts(), std::vector<std::string>{"shown"});
}

// Says no only while dialogactive is 1, so a false answer proves the flag was up during the call.
uint8_t noanswer(const char*, int32_t, int32_t) { return dialogactive.load() == 1 ? 0 : 1; }

TEST_F(Channels, DialogActiveWhileTheHostShowsAQuestion)
{
  setynfunc(&noanswer);
  EXPECT_FALSE(askyn(-1, "?")) << "the callback saw dialogactive raised";
  EXPECT_EQ(dialogactive.load(), 0);
}

TEST_F(Channels, LongTextsAreCutToTheHostsRoom)
{
  recordinghost host;
  std::string longtext(5000, 'x');
  // 5000 characters exceed both limits: the log keeps 1024 of them and a message 1035.
  txtwrite(0, "%s", longtext.c_str());
  showmsg(-1, "%s", longtext.c_str());
  EXPECT_EQ(host.log().at(0).text.size(), 1024u);
  EXPECT_EQ(host.messages().at(0).size(), 1035u);
}

} // namespace

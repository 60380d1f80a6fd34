/*
 * Checks the run clocks and their texts against a fake millisecond source, so elapsed times are
 * exact and no test sleeps. The fixture sets the shared time to 1000 and installs the source
 * before each test; a clock then counts from its construction. The tests move the time by hand
 * between pauses, resumes and readings.
 */
#include "engine/framework/timerclock.h"

#include <gtest/gtest.h>

#include "engine/framework/elapsedtext.h"

namespace {

uint64_t fakenow = 0;
uint64_t fakeclock() { return fakenow; }

class TimerClock : public testing::Test {
protected:
  void SetUp() override
  {
    fakenow = 1000;
    setclocksource(&fakeclock);
  }
  void TearDown() override { setclocksource(nullptr); }
};

TEST_F(TimerClock, PausesNestAndAPausedReadingStands)
{
  timerclock clock;
  fakenow += 500;
  clock.pauseclock();
  clock.pauseclock();
  fakenow += 10000;
  EXPECT_EQ(clock.readclock(true), 500u);
  clock.resumeclock();
  fakenow += 10000;
  EXPECT_EQ(clock.readclock(true), 500u) << "paused twice, resumed once: still paused";
  clock.resumeclock();
  fakenow += 250;
  EXPECT_EQ(clock.readclock(true), 750u);
  EXPECT_EQ(clock.readclock(false), 7u) << "tenths of a second";
  clock.resumeclock(); // at count 0 nothing happens
  EXPECT_EQ(clock.pausecount, 0u);
}

TEST_F(TimerClock, AllClocksPauseTogether)
{
  timerclock a;
  timerclock b;
  b.pauseclock();
  pauseallclocks();
  fakenow += 3000;
  resumeallclocks();
  fakenow += 100;
  EXPECT_EQ(a.readclock(true), 100u);
  EXPECT_EQ(b.readclock(true), 0u) << "b keeps its own pause";
}

TEST_F(TimerClock, TextsOfAReading)
{
  // The tenths are cut, not rounded, and the hours may outgrow two digits: 360000599 ms is 3600005
  // tenths, shown as 100:00:00.5.
  struct {
    uint64_t ms;
    const char* text;
    const char* longtext;
  } cases[] = {
      {3723400, "01:02:03.4", "01:02:03.4 (37234 s/10)"},
      {0, "00:00:00.0", "00:00:00.0 (0 s/10)"},
      {36000000ull * 10 + 599, "100:00:00.5", "100:00:00.5 (3600005 s/10)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ms);
    timerclock clock;
    fakenow += c.ms;
    EXPECT_STREQ(clock.clocktext(), c.text);
    EXPECT_STREQ(clock.clocktextlong(), c.longtext);
  }
}

TEST(ElapsedText, FormatsTenths)
{
  EXPECT_STREQ(elapsedtext(37234), "01:02:03.4");
  EXPECT_STREQ(elapsedtext(9), "00:00:00.9");
  // 1000000 tenths are 100000 s: 27 h take 97200 s, 46 min 2760 s, and 40 s remain.
  EXPECT_STREQ(elapsedtext(1000000), "27:46:40.0");
}

} // namespace

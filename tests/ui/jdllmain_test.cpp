/*
 * Checks how the library takes over its start arguments and answers queries for its names.
 * jlibsetup replaces the stored arguments on every call, and the tests read them back through
 * ArgCount and ArgStr. The name queries depend on the global application object and the closing
 * flag, so their test restores both.
 */
#include "ui/jdllmain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/tavumgga.h"
#include "ui/argtable.h"
#include "ui/runglobals.h"
#include "ui/uiglobals.h"

namespace {

std::vector<std::string> storedargs()
{
  std::vector<std::string> stored;
  for (int32_t i = 0; i < ArgCount(); ++i)
    stored.push_back(ArgStr(i));
  return stored;
}

TEST(Jlibsetup, KeepsAtMost65CopiesAndNeverReadsPastTheCount)
{
  // 70 distinct strings in a vector of exactly 70 pointers: a copy past 65
  // or past the count would be seen by the sanitizers.
  std::vector<std::string> texts;
  for (int i = 0; i < 70; ++i)
    texts.push_back("arg" + std::to_string(i));
  std::vector<const char*> argv;
  for (const auto& t : texts)
    argv.push_back(t.c_str());

  EXPECT_EQ(jlibsetup(70, argv.data()), 1);
  const auto stored = storedargs();
  ASSERT_EQ(stored.size(), 65u);
  EXPECT_EQ(stored.front(), "arg0");
  EXPECT_EQ(stored.back(), "arg64");

  // The copies are the library's own: the caller's strings may go.
  texts.assign(70, std::string(40, 'x'));
  EXPECT_EQ(ArgStr(3), "arg3");

  EXPECT_EQ(jlibsetup(3, argv.data()), 1);
  EXPECT_EQ(ArgCount(), 3);
}

TEST(Jlibsetup, ANegativeCountANullVectorAndNullEntries)
{
  const char* entries[] = {"Java class", nullptr, "-r"};
  struct {
    const char* name;
    int32_t count;
    const char* const* argv;
    std::vector<std::string> stored;
  } cases[] = {
      {"negative count", -1, entries, {}},
      {"zero count", 0, entries, {}},
      {"null vector", 3, nullptr, {}},
      {"null entry", 3, entries, {"Java class", "", "-r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves one argument behind, so that a case expecting none proves the old list was cleared.
    jlibsetup(1, entries); // something to replace
    EXPECT_EQ(jlibsetup(c.count, c.argv), 1);
    EXPECT_EQ(storedargs(), c.stored);
  }
  EXPECT_EQ(ArgStr(-1), "");
  EXPECT_EQ(ArgStr(3), "");
}

TEST(NameQueries, TheFirstMakesTheEngineApplicationAndAllAnswerEmptyWhileShuttingDown)
{
  // The test needs to start without an application, since the first query is what creates it.
  ASSERT_EQ(softwarename(), nullptr);
  EXPECT_STREQ(GAreleasename(), "8.4");
  EXPECT_STREQ(GAsoftwarename(), "KestravaEP");
  EXPECT_STREQ(MMIreleasename(), "13.5");

  ShuttingDown = true;
  EXPECT_STREQ(GAsoftwarename(), "");
  EXPECT_STREQ(GAreleasename(), "");
  EXPECT_STREQ(MMIreleasename(), "");
  ShuttingDown = false;

  // Removes the application and its flag, so that later tests find the state this one began with.
  deleteapplication();
  ApplicationCreated = false;
}

} // namespace

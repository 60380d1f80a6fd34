/*
 * Checks how a comma-separated line is cut into fields and which texts pass as numbers. The field
 * test goes through csvfields, which calls csvfield until it answers null, so a closing comma
 * yields one more empty field. The number test compares both answers with the texts that a
 * recordinghost collects while they are asked.
 */
#include "engine/text/csvtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/text/csvfields.h"
#include "tests/support/recordinghost.h"

namespace {

TEST(CsvField, CutsFieldsAtCommasAndDropsQuotes)
{
  struct {
    const char* line;
    std::vector<std::string> expect;
  } cases[] = {
      {"", {""}},
      {",", {"", ""}},
      {"a,b,", {"a", "b", ""}},
      {"a,,b", {"a", "", "b"}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"*;*;*;!*\",1,", {"*;*;*;!*", "1", ""}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"\"\"", {""}},
      {"\"open to the end, still", {"open to the end, still"}},
      {"\"a\"junk,b", {"a", "b"}},
      {"5\" bolt,x", {"5\" bolt", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(csvfields(c.line), c.expect);
  }
}

TEST(CsvNumbers, DigitsAndDotsAndASign)
{
  recordinghost host;
  struct {
    const char* text;
    bool number;
    bool signednumber;
  } cases[] = {
      {"0", true, true},     {"60.000", true, true}, {"1.2.3", true, true}, {"-1", false, true},
      {"", false, false},    {"-", false, false},    {" 1", false, false},  {"1e3", false, false},
      {"+1", false, false},  {"--1", false, false},  {"1-", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    host.clear();
    EXPECT_EQ(isnumber(c.text), c.number);
    EXPECT_EQ(issignednumber(c.text), c.signednumber);
    const std::string message = std::string("Read '") + c.text + "' which is not a number.\n";
    // Each refusal logs the message once, so a text that both functions refuse, such as "1e3",
    // logs it twice, and "-1" logs it once, from isnumber alone.
    const std::string log = (c.number ? "" : message) + (c.signednumber ? "" : message);
    EXPECT_EQ(host.logtext(), log);
  }
  isnumber("x");
  EXPECT_EQ(host.log().back().style, 0x10000FFu);
}

} // namespace

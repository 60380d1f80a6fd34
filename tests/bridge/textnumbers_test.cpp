// Numbers of the request texts, read as atoi and atof read them in the C
// locale, without their undefined results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bridge/textnumbers.h"

namespace {

TEST(TextNumbers, IntegersAsAtoiReadThem)
{
  struct reading {
    const char* text;
    int32_t value;
    bool integer;
  };
  const reading cases[] = {
      {"12;", 12, true},          {" \t-7x", -7, true},       {"+3", 3, true},
      {"", 0, false},             {"x1", 0, false},           {"-", 0, false},
      {"99999999999", INT32_MAX, true}, {"-99999999999", INT32_MIN, true},
      {"-2147483648", INT32_MIN, true}, {"184467440737095516160", INT32_MAX, true},
  };
  for (const reading& c : cases) {
    EXPECT_EQ(leadinginteger(c.text), c.value) << c.text;
    EXPECT_EQ(beginswithinteger(c.text), c.integer) << c.text;
  }
}

TEST(TextNumbers, DecimalsWithAPointOnly)
{
  EXPECT_EQ(leadingdecimal("2.25 "), 2.25);
  EXPECT_EQ(leadingdecimal(" +1.5e1"), 15.0);
  // A comma is no decimal mark, whatever the locale.
  EXPECT_EQ(leadingdecimal("1,5"), 1.0);
  EXPECT_EQ(leadingdecimal("abc"), 0.0);
  EXPECT_TRUE(std::isnan(leadingdecimal("1e999")));
  EXPECT_TRUE(std::isnan(leadingdecimal("nan")));
  EXPECT_EQ(narrowed(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrowed(-1e39), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrowed(0.1), 0.1f);
}

TEST(TextNumbers, AWordIsANumberOnlyWhole)
{
  struct word {
    const char* text;
    bool integer;
    bool decimal;
  };
  // The word runs to the first white space; what follows it does not count.
  const word cases[] = {
      {"12", true, true},        {"-7 NOPERATORS=1", true, true}, {"+3\tx", true, true},
      {"99999999999", true, true}, {"2.25", false, true},          {"-1e999", false, true},
      {"inf", false, true},      {"", false, false},              {" 1", false, false},
      {"x", false, false},       {"3x", false, false},            {"1.5s", false, false},
      {"+", false, false},       {"+-1", false, false},           {"--1", false, false},
      {"1,5", false, false},     {"0x10", false, false},          {"1e", false, false},
  };
  for (const word& c : cases) {
    EXPECT_EQ(wordisinteger(c.text), c.integer) << '"' << c.text << '"';
    EXPECT_EQ(wordisdecimal(c.text), c.decimal) << '"' << c.text << '"';
  }
}

} // namespace

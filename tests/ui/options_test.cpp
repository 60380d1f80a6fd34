/*
 * Checks how an argument is split into an option letter and value by readoption, how optionnumber
 * turns such a value into an integer, and how optionsend finds where the options stop. The first
 * two run over tables of cases, one row per input. Input that does not fit is no error here: it
 * gives an empty option or the number 0.
 */
#include "ui/options.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadOption, ADashAndALetterMakeAnOptionWithTheRestAsItsValue)
{
  struct {
    std::string argument;
    bool isoption;
    char letter;
    std::string value;
  } cases[] = {
      {"-r", true, 'r', ""},
      {"-p32", true, 'p', "32"},
      {"-lline file.tsv", true, 'l', "line file.tsv"},
      {"-P", true, 'P', ""},
      {"-", false, 0, ""},
      {"-5", false, 0, ""},
      {"--", false, 0, ""},
      {"@", false, 0, ""},
      {"line.tsv", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const auto option = readoption(c.argument);
    // A mismatch here leaves the whole test, later rows included.
    ASSERT_EQ(option.has_value(), c.isoption);
    if (option) {
      EXPECT_EQ(option->letter, c.letter);
      EXPECT_EQ(option->value, c.value);
    }
  }
}

TEST(ReadOption, ALongValueIsCutTo128Characters)
{
  const std::string name(200, 'n');
  const auto option = readoption("-l" + name);
  ASSERT_TRUE(option);
  EXPECT_EQ(option->value, name.substr(0, 128));
}

TEST(OptionNumber, ADecimalIntegerOf32BitsElseZero)
{
  // One past either limit gives 0 and does not wrap: 2147483648 is not read as INT32_MIN, nor
  // 4294967295 as -1.
  struct {
    std::string value;
    int32_t number;
  } cases[] = {
      {"32", 32},          {"-2", -2},          {"+7", 7},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"2147483648", 0},   {"4294967295", 0},   {"-2147483649", 0},
      {"", 0},             {"x", 0},            {"12x", 0},
      {" 5", 0},           {"+", 0},            {"+-5", 0},
      {"0x10", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(optionnumber(c.value), c.number) << "'" << c.value << "'";
}

TEST(OptionsEnd, TheFirstArgumentThatIsExactlyAnAt)
{
  EXPECT_EQ(optionsend({"host", "-r", "@", "-a5", "@"}), 2u);
  // With no lone "@" the result is the argument count, here 4.
  EXPECT_EQ(optionsend({"host", "-r", "@x", "x@"}), 4u);
  EXPECT_EQ(optionsend({}), 0u);
}

} // namespace

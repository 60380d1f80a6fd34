/*
 * Checks how CopyParamEditInput gathers the engine's parallel C arrays into one ParamEditInput.
 * The null entry in the names sets how many entries are taken, up to a fixed maximum, and unused
 * places hold null. The contexts are a list apart with a null end of its own, taken only when an
 * index comes with them.
 */
#include "ui/parameditinput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(ParamEditInput, ReadsTheEnginesArraysOnlyUpToTheirNullEntry)
{
  // Arrays of exactly their length: reading the 34 entries of the full room
  // would run past them (the address sanitizer build catches that).
  auto names = std::make_unique<const char*[]>(3);
  names[0] = "Population";
  names[1] = "Max age";
  names[2] = nullptr;
  // No null ends this array: the names' null at index 2 must stop the reading of the values too.
  auto values = std::make_unique<const char*[]>(2);
  values[0] = "32";
  values[1] = "100";
  auto contexts = std::make_unique<const char*[]>(2);
  contexts[0] = "Run";
  contexts[1] = nullptr;
  const char bytes[] = {0, 0};
  const int32_t index = 255;

  const ParamEditInput input =
      CopyParamEditInput("Run", 1, names.get(), values.get(), nullptr, 0, bytes, contexts.get(), "Context:", &index);
  ASSERT_EQ(input.count(), 2);
  EXPECT_STREQ(input.names[1], "Max age");
  EXPECT_STREQ(input.values[1], "100");
  EXPECT_EQ(input.names[2], nullptr);
  EXPECT_EQ(input.values[2], nullptr);
  EXPECT_EQ(input.helps[0], nullptr) << "no help array gives null texts";
  EXPECT_TRUE(input.hascontext);
  ASSERT_EQ(input.contexts.size(), 2u);
  EXPECT_STREQ(input.contexts[0], "Run");
  EXPECT_EQ(input.contextindex, 255);
  EXPECT_EQ(input.flag, 1);
}

TEST(ParamEditInput, TakesAtMost32EntriesAndNoContextWithoutItsIndex)
{
  std::string texts[40];
  // Entries 0 to 39 are filled and 40 stays null, so the maximum ends the copy, before the null
  // does.
  const char* names[41] = {};
  for (int i = 0; i < 40; ++i) {
    texts[i] = "p" + std::to_string(i);
    names[i] = texts[i].c_str();
  }
  const char* contexts[] = {"ignored", nullptr};
  const ParamEditInput input =
      CopyParamEditInput("Many", 0, names, names, names, 1, nullptr, contexts, "Context:", nullptr);
  ASSERT_EQ(input.count(), ParamEditInput::maxentries);
  EXPECT_STREQ(input.names[31], "p31");
  EXPECT_EQ(input.names[32], nullptr);
  EXPECT_FALSE(input.hascontext);
  // Without an index the given list is dropped, and a lone null entry remains.
  EXPECT_EQ(input.contexts, std::vector<const char*>{nullptr});
  EXPECT_EQ(input.contextlabel, nullptr);
}

} // namespace

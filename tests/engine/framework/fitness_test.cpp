/*
 * Checks the fitness that holds one double, and the abstract base it derives from. The value tests
 * compare, average, copy and serialise small scores made by a helper, with a pipe carrying the
 * binary form. The last test calls the base operations that have no meaning of their own and
 * expects each to print its name and end the process.
 */
#include "engine/framework/fitness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/api/callbacks.h"
#include "tests/support/binarypipe.h"
#include "tests/support/recordinghost.h"

namespace {

Dfitness score(double value)
{
  Dfitness made;
  made.value = value;
  return made;
}

TEST(Dfitness, ComparesLargerAsBetter)
{
  // The last row has two zeros of opposite sign: they compare equal as numbers although their bits
  // differ.
  struct {
    double a, b;
    bool better, worse, equal;
  } cases[] = {
      {2.0, 1.0, true, false, false},
      {1.0, 2.0, false, true, false},
      {1.5, 1.5, false, false, true},
      {-0.0, 0.0, false, false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    Dfitness a = score(c.a), b = score(c.b);
    EXPECT_EQ(a.isbetter(&b), c.better);
    EXPECT_EQ(a.isworse(&b), c.worse);
    EXPECT_EQ(a.isequal(&b), c.equal);
  }
}

TEST(Dfitness, RunningAverage)
{
  // In the last row the sum is 4294967295 * 1 + 4294967297 = 8589934592, and dividing by
  // 4294967296 gives 2. With k read as a signed value it would be -1 and the divisor 0.
  struct {
    double value, other;
    uint32_t k;
    double expected;
  } cases[] = {
      {7.0, 3.0, 0, 3.0},                         // k = 0 copies the other
      {1.0, 2.0, 1, 1.5},                         // k = 1 is the mean of both
      {1.0, 4294967297.0, 4294967295u, 2.0},      // k is taken unsigned: (k + other) / (k + 1)
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.k);
    Dfitness a = score(c.value), b = score(c.other);
    EXPECT_EQ(a.setaverage(&b, c.k), &a);
    EXPECT_DOUBLE_EQ(a.value, c.expected);
  }
}

TEST(Dfitness, CreateMakesTheReceiversClassAndAssignCopies)
{
  Dfitness a = score(4.25);
  // The call goes through the base interface, so objsize is what shows that a full Dfitness was
  // made and not a bare FITTYPE.
  FITTYPE* made = a.create();
  EXPECT_EQ(made->objsize, sizeof(Dfitness));
  EXPECT_EQ(made->assign(&a), &a);
  EXPECT_EQ(dvalue(made), 4.25);
  made->destroy();
}

TEST(Dfitness, BinaryFormRoundTripsBitForBit)
{
  // These are values a text form or a careless conversion could lose: a signed zero, the smallest
  // subnormal, a very large number and one with no exact binary form.
  const double values[] = {-0.0, DBL_TRUE_MIN, 1e308, 0.1};
  for (double value : values) {
    SCOPED_TRACE(value);
    // The receiver starts at 0.5, which is not among the values, so a read that stored nothing
    // would be noticed.
    Dfitness out = score(value), in = score(0.5);
    EXPECT_EQ(binarythroughpipe(out, in), 0) << "exactly 8 bytes";
    // The bytes are compared because == would accept 0.0 in place of -0.0.
    EXPECT_EQ(std::memcmp(&in.value, &value, sizeof value), 0);
  }
}

TEST(Dfitness, ShortReadAndFailedWriteReportFalse)
{
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  // Four of the eight bytes are supplied, and closing the write end makes the reader meet the end
  // of the data instead of waiting for more.
  ASSERT_EQ(write(pipefd[1], "1234", 4), 4);
  close(pipefd[1]);
  Dfitness in = score(0.0);
  EXPECT_FALSE(in.readbinary(pipefd[0]));
  close(pipefd[0]);
  EXPECT_FALSE(in.writebinary(-1));
  // Descriptor 1 is a usable one, so the refusal here comes from the base class and not from a
  // failing write.
  FITTYPE base;
  EXPECT_FALSE(base.writebinary(1));
}

// EXPECT_EXIT matches its pattern against stderr, so the engine's text is sent there, with the
// style in hexadecimal brackets in front for the first case to check.
void logtostderr(uint32_t style, const char* text) { fprintf(stderr, "[%x]%s", style, text); }

TEST(FitnessDeathTest, AbstractOperationsEndTheProcess)
{
  struct {
    const char* name;
    void (*call)();
    const char* text;
  } cases[] = {
      {"assign", [] { FITTYPE a, b; a.assign(&b); }, "\\[0\\]\n\\[2000000\\]\\*\\*\\* FITTYPE assign\\. \\*\\*\\*\\.\n"},
      {"isworse", [] { FITTYPE a, b; a.isworse(&b); }, "FITTYPE compare\\. \\*\\*\\*"},
      {"isbetter", [] { FITTYPE a, b; a.isbetter(&b); }, "FITTYPE compare\\. \\*\\*\\*"},
      {"isequal", [] { FITTYPE a, b; a.isequal(&b); }, "FITTYPE compare\\. \\*\\*\\*"},
      {"setaverage", [] { FITTYPE a, b; a.setaverage(&b, 1); }, "FITTYPE setaverage\\. \\*\\*\\*"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The statement runs in a child process, so neither the replaced output function nor the exit
    // reaches the test program itself.
    EXPECT_EXIT(
        {
          settxtwritefunc(&logtostderr);
          c.call();
        },
        testing::ExitedWithCode(255), c.text);
  }
}

} // namespace

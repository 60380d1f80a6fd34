/*
 * Checks the booking of operators for an operation on their time lines. A call looks for the
 * earliest start, not before a given time, at which enough eligible operators are free together.
 * It answers the delay against that time and books the chosen operators, or answers pertnever and
 * books nothing. Bookings change the lines, so each case starts from freshly reset ones.
 */
#include "engine/product/operatorslots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/product/operpositions.h"

namespace {

// One bit for each position, so positions can be joined in one mask. Joined bits are needed
// together, while separate entries of a mask list are alternatives.
constexpr uint32_t A = 1, B = 2, C = 4;

struct slotcase {
  const char* name;
  uint32_t operators;
  std::vector<uint32_t> positions;   // empty: no positions
  uint32_t k;
  double d, w;
  std::vector<uint32_t> masks;       // ended by 0 when given
  double delay;                      // expected answer
  std::vector<uint32_t> taken;       // operators expected to work the operation
};

// Every case books onto the same busy start: operator 0 works operation 90
// at position A over [0, 10), operator 1 works 91 (unrestricted) over [0, 4).
TEST(OperatorSlots, EarliestStartAndOperatorsTaken)
{
  // In the second case operator 2 is free at 0, operator 1 at 4 and operator 0 at 10, so two
  // operators can start together at 4. In the least idle case the start is 6: operator 1 has
  // waited since 4 and operator 2 since 0, so operator 1 is taken.
  const slotcase cases[] = {
      {"one free operator at once", 3, {}, 1, 5, 0, {}, 0, {2}},
      {"two operators wait for the shorter busy one", 3, {}, 2, 5, 0, {}, 4, {1, 2}},
      {"all three wait for the longest", 3, {}, 3, 5, 0, {}, 10, {0, 1, 2}},
      {"all three free once the busy ones end", 3, {}, 3, 5, 11, {}, 0, {0, 1, 2}},
      {"position A is worked until 10, even by another operator", 3, {A, B, A}, 1, 5, 0, {A, 0}, 10, {0}},
      {"position B is free at once", 3, {A, B, A}, 1, 5, 0, {B, 0}, 4, {1}},
      {"one other operator may join a one-bit mask", 3, {A, B, C}, 2, 5, 0, {C, 0}, 4, {2, 1}},
      {"unrestricted mask: anyone, least idle first", 3, {A, B, C}, 1, 2, 6, {anyposition, 0}, 0, {1}},
      {"the earlier of two alternatives", 3, {A, B, C}, 1, 2, 0, {A, C, 0}, 0, {2}},
      {"an operator at any position works position B", 2, {A, anyposition}, 1, 5, 0, {B, 0}, 4, {1}},
  };
  for (const slotcase& c : cases) {
    SCOPED_TRACE(c.name);
    perttimelines lines;
    lines.reset(c.operators);
    slotscratch scratch;
    ASSERT_EQ(operatorslots(lines, 1, 10, 0, std::vector<uint32_t>{A, 0}.data(), std::vector<uint32_t>{A, B, C}, 90,
                            scratch),
              0);
    ASSERT_EQ(operatorslots(lines, 1, 4, 0, nullptr, {}, 91, scratch), 0);
    // Confirms that the second booking went to operator 1, since operator 0 is busy until 10; the
    // expected delays rest on this.
    ASSERT_EQ(lines.finishingtime(1), 4);

    // Operation number 7 occurs in neither of the first bookings, so the loop below can pick out
    // the new intervals by it.
    double delay = operatorslots(lines, c.k, c.d, c.w, c.masks.empty() ? nullptr : c.masks.data(), c.positions, 7,
                                 scratch);
    EXPECT_DOUBLE_EQ(delay, c.delay);
    std::vector<uint32_t> taken;
    for (uint32_t i = 0; i < c.operators; ++i)
      for (const pertinterval& iv : lines.lines[i])
        if (iv.op == 7) {
          taken.push_back(i);
          // The delay counts from w, not from 0: with w = 11 and a delay of 0 the work starts at
          // 11.
          EXPECT_DOUBLE_EQ(iv.start, c.w + c.delay);
          EXPECT_DOUBLE_EQ(iv.end, c.w + c.delay + c.d);
        }
    std::sort(taken.begin(), taken.end());
    std::vector<uint32_t> expected = c.taken;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
  }
}

TEST(OperatorSlots, SplitsTheFreeIntervalIntoThree)
{
  perttimelines lines;
  lines.reset(1);
  slotscratch scratch;
  // Three time units from 5 on: the line becomes idle up to 5, busy from 5 to 8 and idle from 8
  // without end.
  ASSERT_EQ(operatorslots(lines, 1, 3, 5, nullptr, {}, 4, scratch), 0);
  ASSERT_EQ(lines.lines[0].size(), 3u);
  const pertinterval& before = lines.lines[0][0];
  const pertinterval& busy = lines.lines[0][1];
  const pertinterval& after = lines.lines[0][2];
  EXPECT_EQ(before.op, pertidle);
  EXPECT_EQ(before.end, 5);
  EXPECT_EQ(busy.op, 4);
  EXPECT_EQ(busy.start, 5);
  EXPECT_EQ(busy.end, 8);
  EXPECT_EQ(after.op, pertidle);
  EXPECT_EQ(after.start, 8);
  EXPECT_EQ(after.end, pertnever);

  // Booked right behind: no free sliver is left between the two.
  ASSERT_EQ(operatorslots(lines, 1, 2, 8, nullptr, {}, 5, scratch), 0);
  // The booking takes 8 to 10 from the front of the last idle interval, so the line grows by one
  // entry and not by two.
  EXPECT_EQ(lines.lines[0].size(), 4u);
  EXPECT_EQ(lines.finishingtime(0), 10);
}

TEST(OperatorSlots, AnswersNeverWithoutEnoughEligibleOperators)
{
  struct {
    const char* name;
    std::vector<uint32_t> positions;
    uint32_t k;
    std::vector<uint32_t> masks;
  } cases[] = {
      {"three operators on a station of two", {}, 3, {}},
      {"two positions, one of them missing, no one else may join", {A, C}, 2, {A | B, 0}},
      {"one of two must stand at A, none does", {B, C}, 2, {A, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    perttimelines lines;
    lines.reset(2);
    slotscratch scratch;
    EXPECT_EQ(operatorslots(lines, c.k, 5, 0, c.masks.empty() ? nullptr : c.masks.data(), c.positions, 1, scratch),
              pertnever);
    // One interval is what a reset line holds, so a refused request must leave both lines
    // untouched.
    EXPECT_EQ(lines.lines[0].size(), 1u) << "nothing is booked";
    EXPECT_EQ(lines.lines[1].size(), 1u);
  }
}

} // namespace

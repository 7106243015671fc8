/*
 * Runs the typing rule over a table of insertions, without any window: each case gives a rule, the
 * units already present and the text, and expects a number of units taken from the front.
 */
#include "ui/typing_limit.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

struct InsertCase {
  // Becomes the test's suffix, so it must be unique and hold only letters and digits.
  const char* name;
  TypingRule rule;
  size_t currentUnits;
  std::u16string inserted;
  size_t accepted;
};

class AcceptedInsertUnitsTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(AcceptedInsertUnitsTest, TakesWhatFits) {
  const InsertCase& c = GetParam();
  EXPECT_EQ(AcceptedInsertUnits(c.rule, c.currentUnits, c.inserted), c.accepted);
}

// In PairNeverSplitInPaste, 3 of the 4 units would fit, but the third is the first half of the
// emoji's pair, so 2 are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedInsertUnitsTest,
    ::testing::Values(
        InsertCase{"NoLimit", {.limitUnits = 0}, 100, u"abc", 3},
        InsertCase{"RoomForAll", {.limitUnits = 4}, 1, u"abc", 3},
        InsertCase{"CutAtLimit", {.limitUnits = 4}, 2, u"abc", 2},
        InsertCase{"Full", {.limitUnits = 4}, 4, u"a", 0},
        // Text set by the program may already exceed the limit.
        InsertCase{"OverFull", {.limitUnits = 4}, 5, u"a", 0},
        InsertCase{"PairFitsExactly", {.limitUnits = 4}, 2, u"\U0001F600", 2},
        InsertCase{"PairNeverSplit", {.limitUnits = 4}, 3, u"\U0001F600", 0},
        InsertCase{"PairNeverSplitInPaste", {.limitUnits = 3}, 0, u"ab\U0001F600", 2},
        InsertCase{"DigitsAccepted", {.limitUnits = 3, .digitsOnly = true}, 0, u"0999", 3},
        InsertCase{"DigitsOnlyRefusesLetter", {.limitUnits = 3, .digitsOnly = true}, 0, u"7x", 0},
        InsertCase{
            "DigitsOnlyRefusesFullWidthDigit", {.limitUnits = 3, .digitsOnly = true}, 0, u"\uFF11", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui

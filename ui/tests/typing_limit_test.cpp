#include "ui/typing_limit.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

struct InsertCase {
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

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedInsertUnitsTest,
    ::testing::Values(InsertCase{"NoLimit", {0, false}, 100, u"abc", 3},
                      InsertCase{"RoomForAll", {4, false}, 1, u"abc", 3},
                      InsertCase{"CutAtLimit", {4, false}, 2, u"abc", 2},
                      InsertCase{"Full", {4, false}, 4, u"a", 0},
                      // Text set by the program may already exceed the limit.
                      InsertCase{"OverFull", {4, false}, 5, u"a", 0},
                      InsertCase{"PairFitsExactly", {4, false}, 2, u"\U0001F600", 2},
                      InsertCase{"PairNeverSplit", {4, false}, 3, u"\U0001F600", 0},
                      InsertCase{"PairNeverSplitInPaste", {3, false}, 0, u"ab\U0001F600", 2},
                      InsertCase{"DigitsAccepted", {3, true}, 0, u"0999", 3},
                      InsertCase{"DigitsOnlyRefusesLetter", {3, true}, 0, u"7x", 0},
                      InsertCase{"DigitsOnlyRefusesFullWidthDigit", {3, true}, 0, u"\uFF11", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ui

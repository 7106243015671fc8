// A count as both command lines read it: digits alone, within the digits
// allowed, leading zeros counted among them.
#include "base/decimal_count.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace orsel {
namespace {

TEST(DecimalCountTest, DigitsAloneWithinTheLimit) {
  struct Case {
    std::string_view text;
    std::size_t maxDigits;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"0", kMaxCountDigits, 0},
      {"7", kMaxCountDigits, 7},
      {"007", kMaxCountDigits, 7},
      {"999999999", kMaxCountDigits, 999999999},
      {"1000000000", kMaxCountDigits, std::nullopt},
      {"0000000001", kMaxCountDigits, std::nullopt},
      {"9999", 4, 9999},
      {"10000", 4, std::nullopt},
      {"0100", 4, 100},
      {"00100", 4, std::nullopt},
      // A limit past nine digits is nine: the count must fit.
      {"4294967296", 12, std::nullopt},
      {"", kMaxCountDigits, std::nullopt},
      {"-1", kMaxCountDigits, std::nullopt},
      {"+1", kMaxCountDigits, std::nullopt},
      {" 1", kMaxCountDigits, std::nullopt},
      {"1 ", kMaxCountDigits, std::nullopt},
      {"1x", kMaxCountDigits, std::nullopt},
      {"0x1", kMaxCountDigits, std::nullopt},
      {"1.5", kMaxCountDigits, std::nullopt},
      {"١", kMaxCountDigits, std::nullopt},  // a digit of another script
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalCount(c.text, c.maxDigits), c.expected) << "[" << c.text << "] " << c.maxDigits;
  }
  EXPECT_EQ(DecimalCount("123456789"), 123456789u) << "nine digits by default";
  EXPECT_EQ(DecimalCount("1234567890"), std::nullopt);
}

}  // namespace
}  // namespace orsel

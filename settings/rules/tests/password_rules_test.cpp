/*
 * Checks the rules for entering a password and its retry limit: reading the limit from text and
 * showing it again, the range accepted, and when a password may be set or changed. The limit
 * passes through as an 8-bit number, so text is first cut down to 0 to 255 and only then held
 * against the range 1 to 99. The set and change rules take that number together with the typed
 * texts, and no drive is involved.
 */
#include "settings/rules/password_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace settings {
namespace {

// Serves the failure messages only. Each unit outside ASCII becomes a question mark, so an emoji,
// being two units, prints as two of them and different texts can look alike.
std::string Printable(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
  return out;
}

TEST(PasswordRulesTest, RetryLimitKeepsTheLowEightBitsOfTheRuntimeReading) {
  struct Case {
    std::u16string text;
    uint8_t limit;
  };
  // Leading spaces and a sign are taken, and reading stops at the first character that is no
  // digit; with no digits at all the result is 0. Only then are the low eight bits kept: 300 - 256
  // = 44, and -1 becomes 255.
  const Case cases[] = {
      {u"", 0},     {u"0", 0},     {u"7", 7},   {u" 7", 7},   {u"7x", 7},   {u"07", 7},
      {u"5a", 5},   {u"x7", 0},    {u"1", 1},   {u"99", 99},  {u"+5", 5},   {u"-1", 255},
      {u"-9", 247}, {u"100", 100}, {u"256", 0}, {u"300", 44}, {u"-256", 0}, {u"\uFF15", 0},  // full-width 5
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRetryLimit(c.text), c.limit) << Printable(c.text);
}

TEST(PasswordRulesTest, RetryLimitTextIsDecimalAndEmptyWhileNoneIsChosen) {
  EXPECT_EQ(RetryLimitText(0), u"");
  EXPECT_EQ(RetryLimitText(1), u"1");
  EXPECT_EQ(RetryLimitText(99), u"99");
  EXPECT_EQ(RetryLimitText(255), u"255");
  // The counter is an int because a uint8_t could never pass 255 and the loop would not end. 0 is
  // left out, as its text is empty, not a digit.
  for (int limit = 1; limit <= 255; ++limit) {
    EXPECT_EQ(ParseRetryLimit(RetryLimitText(static_cast<uint8_t>(limit))), limit) << "round trip " << limit;
  }
}

TEST(PasswordRulesTest, RetryLimitIsAcceptedFromOneToNinetyNine) {
  // Covers every value a limit can hold, including 0 for none chosen and the high values that
  // negative input turns into.
  for (int limit = 0; limit <= 255; ++limit) {
    EXPECT_EQ(IsRetryLimitAccepted(static_cast<uint8_t>(limit)), limit >= 1 && limit <= 99) << limit;
  }
}

// Passwords compare as the drive's key rule will read them: unit by unit.
TEST(PasswordRulesTest, SetPasswordNeedsATextTypedTwiceAlikeAndAnAcceptedLimit) {
  struct Case {
    std::u16string password, confirm;
    uint8_t limit;
    bool ok;
  };
  // The two emoji share the first unit, D83D, and differ only in the second, DE00 against DE01, so
  // a comparison must go through every unit. The rows with equal passwords and limits 0, 1, 99,
  // 100 and 255 test the range alone.
  const Case cases[] = {
      {.password = u"", .confirm = u"", .limit = 3, .ok = false},
      {.password = u"pass", .confirm = u"pass", .limit = 3, .ok = true},
      {.password = u"Pass", .confirm = u"pass", .limit = 3, .ok = false},
      {.password = u"pass", .confirm = u"pass ", .limit = 3, .ok = false},
      {.password = u" pass", .confirm = u"pass", .limit = 3, .ok = false},
      {.password = u" pass ",
       .confirm = u" pass ",
       .limit = 3,
       .ok = true},  // spaces are part of the password
      {.password = u"pass", .confirm = u"", .limit = 3, .ok = false},
      {.password = u"pass", .confirm = u"pass", .limit = 0, .ok = false},
      {.password = u"pass", .confirm = u"pass", .limit = 1, .ok = true},
      {.password = u"pass", .confirm = u"pass", .limit = 99, .ok = true},
      {.password = u"pass", .confirm = u"pass", .limit = 100, .ok = false},
      {.password = u"pass", .confirm = u"pass", .limit = 255, .ok = false},
      {.password = u"\u00E9",
       .confirm = u"e\u0301",
       .limit = 3,
       .ok = false},  // composed and decomposed accent: no normalisation
      {.password = u"\uFF21", .confirm = u"A", .limit = 3, .ok = false},  // full-width letter
      {.password = u"\U0001F600", .confirm = u"\U0001F600", .limit = 3, .ok = true},
      {.password = u"\U0001F600",
       .confirm = u"\U0001F601",
       .limit = 3,
       .ok = false},  // differs in the low surrogate only
      {.password = u"\u30D1\u30B9", .confirm = u"\u30D1\u30B9", .limit = 3, .ok = true},
  };
  for (const Case& c : cases) {
    // The limit is cast to int for the message, since a uint8_t would print as a character.
    EXPECT_EQ(CanSetPassword(c.password, c.confirm, c.limit), c.ok)
        << Printable(c.password) << " / " << Printable(c.confirm) << " / " << int(c.limit);
  }
}

// The current password only has to be non-empty: the rule has nothing to compare it with, so
// whether it is the right one is not decided here. The new one follows the same rules as a first
// password, with the same limits.
TEST(PasswordRulesTest, ChangePasswordNeedsTheCurrentOneAndANewOneTypedTwiceAlike) {
  struct Case {
    std::u16string current, next, confirm;
    uint8_t limit;
    bool ok;
  };
  const Case cases[] = {
      {.current = u"old", .next = u"new", .confirm = u"new", .limit = 3, .ok = true},
      {.current = u"", .next = u"new", .confirm = u"new", .limit = 3, .ok = false},
      {.current = u"old", .next = u"", .confirm = u"", .limit = 3, .ok = false},
      {.current = u"old", .next = u"new", .confirm = u"New", .limit = 3, .ok = false},
      {.current = u"old", .next = u"new", .confirm = u"new ", .limit = 3, .ok = false},
      {.current = u"old", .next = u"new", .confirm = u"", .limit = 3, .ok = false},
      {.current = u"same",
       .next = u"same",
       .confirm = u"same",
       .limit = 3,
       .ok = true},  // the new password may repeat the current one
      {.current = u"old", .next = u"new", .confirm = u"new", .limit = 0, .ok = false},
      {.current = u"old", .next = u"new", .confirm = u"new", .limit = 99, .ok = true},
      {.current = u"old", .next = u"new", .confirm = u"new", .limit = 100, .ok = false},
      {.current = u"old", .next = u"new", .confirm = u"new", .limit = 247, .ok = false},  // "-9"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanChangePassword(c.current, c.next, c.confirm, c.limit), c.ok)
        << Printable(c.current) << " / " << Printable(c.next) << " / " << Printable(c.confirm) << " / "
        << int(c.limit);
  }
}

}  // namespace
}  // namespace settings

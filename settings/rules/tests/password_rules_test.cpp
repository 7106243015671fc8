#include "settings/rules/password_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace settings {
namespace {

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
  for (int limit = 1; limit <= 255; ++limit) {
    EXPECT_EQ(ParseRetryLimit(RetryLimitText(static_cast<uint8_t>(limit))), limit) << "round trip " << limit;
  }
}

TEST(PasswordRulesTest, RetryLimitIsAcceptedFromOneToNinetyNine) {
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
  const Case cases[] = {
      {u"", u"", 3, false},
      {u"pass", u"pass", 3, true},
      {u"Pass", u"pass", 3, false},
      {u"pass", u"pass ", 3, false},
      {u" pass", u"pass", 3, false},
      {u" pass ", u" pass ", 3, true},  // spaces are part of the password
      {u"pass", u"", 3, false},
      {u"pass", u"pass", 0, false},
      {u"pass", u"pass", 1, true},
      {u"pass", u"pass", 99, true},
      {u"pass", u"pass", 100, false},
      {u"pass", u"pass", 255, false},
      {u"\u00E9", u"e\u0301", 3, false},  // composed and decomposed accent: no normalisation
      {u"\uFF21", u"A", 3, false},        // full-width letter
      {u"\U0001F600", u"\U0001F600", 3, true},
      {u"\U0001F600", u"\U0001F601", 3, false},  // differs in the low surrogate only
      {u"\u30D1\u30B9", u"\u30D1\u30B9", 3, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanSetPassword(c.password, c.confirm, c.limit), c.ok)
        << Printable(c.password) << " / " << Printable(c.confirm) << " / " << int(c.limit);
  }
}

TEST(PasswordRulesTest, ChangePasswordNeedsTheCurrentOneAndANewOneTypedTwiceAlike) {
  struct Case {
    std::u16string current, next, confirm;
    uint8_t limit;
    bool ok;
  };
  const Case cases[] = {
      {u"old", u"new", u"new", 3, true},    {u"", u"new", u"new", 3, false},
      {u"old", u"", u"", 3, false},         {u"old", u"new", u"New", 3, false},
      {u"old", u"new", u"new ", 3, false},  {u"old", u"new", u"", 3, false},
      {u"same", u"same", u"same", 3, true},  // the new password may repeat the current one
      {u"old", u"new", u"new", 0, false},   {u"old", u"new", u"new", 99, true},
      {u"old", u"new", u"new", 100, false}, {u"old", u"new", u"new", 247, false},  // "-9"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanChangePassword(c.current, c.next, c.confirm, c.limit), c.ok)
        << Printable(c.current) << " / " << Printable(c.next) << " / " << Printable(c.confirm) << " / "
        << int(c.limit);
  }
}

}  // namespace
}  // namespace settings

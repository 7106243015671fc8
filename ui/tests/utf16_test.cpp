/*
 * Checks the conversions both ways and the unit count against the same expected UTF-16, from empty
 * text to an emoji between letters.
 */
#include "ui/utf16.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Utf16Test, CountsAndConvertsCodeUnits) {
  struct Case {
    wxString text;
    std::u16string units;
  };
  const Case cases[] = {
      {wxString(), u""},
      {wxString("abc"), u"abc"},
      {wxString::FromUTF8("\xE3\x81\x82"), u"\u3042"},
      {wxString::FromUTF8("a\xF0\x9F\x98\x80z"), u"a\U0001F600z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf16(c.text), c.units);
    EXPECT_EQ(Utf16Length(c.text), c.units.size());
    EXPECT_EQ(FromUtf16(c.units), c.text);
  }
}

TEST(Utf16Test, LoneSurrogateSurvivesAsOneCharacter) {
  std::u16string lone = u"a";
  // A high surrogate ending the text has no partner, so it must count as a character beside "a".
  lone.push_back(char16_t{0xD800});
  EXPECT_EQ(FromUtf16(lone).length(), 2u);
}

}  // namespace
}  // namespace ui

// The step from the toolkit's copy of a password to ours, without a display:
// the units reach the secret and the wxString our code was handed is left
// all zeros where it stood, also when the text is too long to be a password.
#include <gtest/gtest.h>
#include <wx/string.h>

#include <string>
#include <vector>

#include "drive_ui/secret_edit.h"

namespace drive_ui {
namespace {

TEST(SecretTextCopyTest, TakenUnitsLeaveTheToolkitCopyZeroed) {
  struct Case {
    const char* utf8;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {"pass-\xE3\x81\x82\xF0\x9F\x94\x91", u"pass-\u3042\U0001F511"},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", u""},  // 33 units: no password
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    wxString text = wxString::FromUTF8(c.utf8);
    const wchar_t* stored = text.wc_str();
    const std::size_t length = text.length();
    orsel::SecretText secret(u"left from before");
    TakeSecretFromText(text, secret);
    EXPECT_EQ(secret.View(), c.expected);
    ASSERT_EQ(text.wc_str(), stored) << "the characters moved instead of being overwritten";
    EXPECT_EQ(std::wstring(stored, length), std::wstring(length, L'\0'));
  }
}

TEST(SecretTextCopyTest, OverwriteZeroesInPlace) {
  wxString text = wxString::FromUTF8("Orsel-\xE6\x97\xA7");
  const wchar_t* stored = text.wc_str();
  const std::size_t length = text.length();
  OverwriteText(text);
  ASSERT_EQ(text.wc_str(), stored);
  EXPECT_EQ(std::wstring(stored, length), std::wstring(length, L'\0'));
}

}  // namespace
}  // namespace drive_ui

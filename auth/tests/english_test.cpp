// Auth in English: every dialog laid out for the English texts with none
// left in Japanese, and the texts a user meets on the way through, once.
// Every other test reads the Japanese source texts.
#include <gtest/gtest.h>

#include <string>

#include "auth/tests/auth_dialog_fixture.h"
#include "drive_ui/tests/scoped_language.h"
#include "ui/testing/template_checks.h"

namespace auth::testing {
namespace {

using orsel::fake::Op;
using ui::testing::StateOf;

// The member is constructed after the AuthDialogTest base and before the test body, so each dialog
// opened in a body is built while English is in use.
class AuthInEnglishTest : public AuthDialogTest {
 protected:
  drive_ui::testing::ScopedLanguage english_{"en"};
};

TEST_F(AuthInEnglishTest, EveryDialogIsWellLaidOutWithNoJapaneseLeft) {
  for (const ui::DialogTemplate& dialogTemplate : DialogTemplates()) {
    ui::testing::ExpectWellLaidOut(dialogTemplate);
    ui::testing::ExpectNoJapaneseShown(dialogTemplate);
  }
  // The loop above checks the templates with their own texts. These are texts that a tick writes
  // later, so they are tried in their controls separately.
  ui::testing::ExpectWellLaidOut(AuthDialogTemplate(),
                                 {{kRemainingTimeText, "99\u00a0d 23\u00a0h 59\u00a0min"},
                                  {kRemainingTimeText, "Expired"},
                                  {kDeviceTimeText, "Invalid time."}});
}

TEST_F(AuthInEnglishTest, TheTextsOfAnAuthentication) {
  // 26 days 19 hours 48 minutes of a 30-day period left.
  const uint32_t left = ((26 * 24 + 19) * 60 + 48) * 60;
  AuthDialogPtr dialog = OpenOnLockedDrive(TimeWithCounters(30 * 86400, 30 * 86400 - left));
  EXPECT_EQ(dialog->GetTitle(), "Orsel Password Authentication");
  EXPECT_EQ(StateOf(*dialog, kAuthenticateButton).text, "Authenticate");
  EXPECT_EQ(StateOf(*dialog, kCancelButton).text, "Cancel");
  EXPECT_EQ(StateOf(*dialog, kRemainingTimeCaption).text, "Time left");
  // The record is given again because start-up uses its reading only for the caption; the
  // remaining time is written by a tick.
  orsel::fake::Queue(Op::kGetTimeStatus,
                     orsel::fake::Succeed(TimeWithCounters(30 * 86400, 30 * 86400 - left)));
  ui::testing::Tick(*dialog);
  EXPECT_EQ(StateOf(*dialog, kRemainingTimeText).text, wxString::FromUTF8("26\u00a0d 19\u00a0h 48\u00a0min"));
  EXPECT_EQ(AboutItemText(), "&About Auth...");

  ui::testing::Type(*dialog, kPasswordEdit, "wrong");
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(orsel::ErrorInfo::FromSense(0x05, 0x74, 0x40)));
  ui::testing::Click(*dialog, kAuthenticateButton);
  // This is added to what is there, so the edit now holds "wrongright". The queued reply, not the
  // text, makes the attempt succeed.
  ui::testing::Type(*dialog, kPasswordEdit, "right");
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Succeed());
  ui::testing::Click(*dialog, kAuthenticateButton);
  EXPECT_EQ(recorder_.BoxTexts(),
            (std::vector<wxString>{"Authentication failed.", "Authentication succeeded."}));
}

TEST_F(AuthInEnglishTest, TheBoxesOfAStartUpThatEndsIt) {
  struct Case {
    const char* name;
    uint8_t lockState;  // 0: no drive found
    const char* boxText;
  };
  const Case cases[] = {
      {"no drive", 0, "Orsel drive not found."},
      {"unlocked", 4, "No authentication is needed."},
      {"level-2 locked", 2, "This tool cannot authenticate a level-2 password."},
      {"lost", 5, "The Orsel drive has been lost."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the script and the boxes of one row out of the next.
    ResetScript();
    // Since 0 stands for an empty search here, this table cannot hold a drive whose lock state is
    // 0.
    if (c.lockState == 0) {
      orsel::fake::Queue(Op::kSearchDevices, orsel::fake::Returns(0));
    } else {
      ScriptDrive(c.lockState, orsel::fake::Succeed(TimeWithCounters(86400, 0)));
    }
    AuthDialogPtr dialog = Open();
    EXPECT_EQ(dialog->Result(), wxID_CANCEL);
    EXPECT_EQ(recorder_.BoxTexts(), std::vector<wxString>{c.boxText});
  }
}

}  // namespace
}  // namespace auth::testing

/*
 * Checks the dialog that sets a first password, where a password, its confirmation and a retry
 * limit together decide whether OK is enabled. Tests open it with the caller's values or empty,
 * type into the edits, and compare the texts shown with the members behind them and the state of
 * OK. Two tests run it modally instead: they queue a callback with the recorder, and it does the
 * typing and clicking once RunModal has started.
 */
#include "settings/set_password_dialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "settings/settings_resources.h"
#include "settings/tests/password_dialog_testing.h"
#include "ui/limited_edit.h"
#include "ui/testing/dialog_driver.h"
#include "ui/testing/modal_recorder.h"

namespace settings::testing {
namespace {

using ui::testing::ClearByUser;
using ui::testing::Click;
using ui::testing::StateOf;
using ui::testing::Type;

constexpr int kPassword = kPasswordEdit;
constexpr int kConfirm = kConfirmEdit;
constexpr int kLimit = kRetryLimitEdit;

class SetPasswordDialogTest : public ::testing::Test {
 protected:
  // Needs a live wxApp, since wxTheApp is dereferenced before each test.
  void SetUp() override { wxTheApp->SetAppName("Settings"); }
};

TEST_F(SetPasswordDialogTest, MasksBothPasswordsAndTakesAnyCharacterAsLimit) {
  auto dialog = Opened<SetPasswordDialog>(wxString(), uint8_t{0});
  EXPECT_TRUE(dialog->Control(kPassword)->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(dialog->Control(kConfirm)->HasFlag(wxTE_PASSWORD));
  EXPECT_FALSE(dialog->Control(kLimit)->HasFlag(wxTE_PASSWORD));
  // The edit lets any character in, so a limit such as "-1" can be typed and is left for the rule
  // behind OK to refuse.
  EXPECT_FALSE(dialog->Edit(kLimit)->DigitsOnly());
  EXPECT_EQ(StateOf(*dialog, kPassword).typingLimit, 32u);
  EXPECT_EQ(StateOf(*dialog, kConfirm).typingLimit, 32u);
  EXPECT_EQ(StateOf(*dialog, kLimit).typingLimit, 2u);
}

TEST_F(SetPasswordDialogTest, FirstOpeningIsEmptyWithOkDisabledAndFocusOnThePassword) {
  auto dialog = Opened<SetPasswordDialog>(wxString(), uint8_t{0});
  EXPECT_EQ(StateOf(*dialog, kPassword).text, "");
  EXPECT_EQ(StateOf(*dialog, kConfirm).text, "");
  EXPECT_EQ(StateOf(*dialog, kLimit).text, "");
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  EXPECT_TRUE(StateOf(*dialog, wxID_CANCEL).enabled);
  // The only check here that puts the dialog on screen; FocusOnceShown waits up to a minute for
  // the focus to land inside it.
  EXPECT_EQ(FocusOnceShown(*dialog), dialog->Control(kPassword));
}

// The caller's values go in through the edits, whose change notices set the
// members and OK; a limit of 0 leaves its edit empty.
TEST_F(SetPasswordDialogTest, OpensWithTheCallersValues) {
  struct Case {
    const char* password;
    uint8_t limit;
    const char* limitText;
    bool ok;
  };
  // With a password given, limits of 3 and 99 enable OK while 0 and 200 do not; with none, even a
  // valid limit of 5 leaves it disabled.
  const Case cases[] = {
      {.password = "secret", .limit = 3, .limitText = "3", .ok = true},
      {.password = "secret", .limit = 0, .limitText = "", .ok = false},
      {.password = "", .limit = 5, .limitText = "5", .ok = false},
      {.password = "secret", .limit = 99, .limitText = "99", .ok = true},
      {.password = "secret", .limit = 200, .limitText = "200", .ok = false},  // never typed, so never cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + " / " + std::to_string(c.limit));
    auto dialog = Opened<SetPasswordDialog>(Text(c.password), c.limit);
    EXPECT_EQ(StateOf(*dialog, kPassword).text, Text(c.password));
    // The caller's single password fills both edits, so the two match from the start.
    EXPECT_EQ(StateOf(*dialog, kConfirm).text, Text(c.password));
    EXPECT_EQ(StateOf(*dialog, kLimit).text, c.limitText);
    EXPECT_EQ(StateOf(*dialog, wxID_OK).enabled, c.ok);
    EXPECT_EQ(Held(dialog->password), Text(c.password));
    EXPECT_EQ(Held(dialog->confirmPassword), Text(c.password));
    // A limit that OK refuses is still held unchanged: 200 stays 200 and is not brought down to
    // 99.
    EXPECT_EQ(dialog->retryLimit, c.limit);
  }
}

// The rule is the form's (settings/rules/tests/password_rules_test.cpp);
// here each edit reaches its place in it, the limit as the rule reads it.
TEST_F(SetPasswordDialogTest, OkFollowsTheRuleForWhatIsTyped) {
  struct Case {
    const char* password;
    const char* confirm;
    const char* limit;
    bool ok;
    uint8_t retryLimit;
    // Kept apart from the typed text, since the edit may take in less than was typed.
    const char* limitShown;
  };
  // Two empty passwords match and are still refused, and "Pass" does not match "pass". "-1" stays
  // in the edit as typed but reads as 255, -1 wrapped into a uint8_t, and is refused. Of "123" the
  // edit takes "12", so the limit is 12 and OK is enabled. The Japanese password shows that other
  // scripts are accepted.
  const Case cases[] = {
      {.password = "", .confirm = "", .limit = "3", .ok = false, .retryLimit = 3, .limitShown = "3"},
      {.password = "pass", .confirm = "pass", .limit = "3", .ok = true, .retryLimit = 3, .limitShown = "3"},
      {.password = "Pass", .confirm = "pass", .limit = "3", .ok = false, .retryLimit = 3, .limitShown = "3"},
      {.password = "pass",
       .confirm = "pass",
       .limit = "-1",
       .ok = false,
       .retryLimit = 255,
       .limitShown = "-1"},
      {.password = "pass",
       .confirm = "pass",
       .limit = "123",
       .ok = true,
       .retryLimit = 12,
       .limitShown = "12"},  // a third character cannot be typed
      {.password = "パスワード",
       .confirm = "パスワード",
       .limit = "3",
       .ok = true,
       .retryLimit = 3,
       .limitShown = "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + " / " + c.confirm + " / " + c.limit);
    auto dialog = Opened<SetPasswordDialog>(wxString(), uint8_t{0});
    Type(*dialog, kPassword, Text(c.password));
    Type(*dialog, kConfirm, Text(c.confirm));
    Type(*dialog, kLimit, Text(c.limit));
    EXPECT_EQ(StateOf(*dialog, wxID_OK).enabled, c.ok);
    EXPECT_EQ(Held(dialog->password), Text(c.password));
    EXPECT_EQ(Held(dialog->confirmPassword), Text(c.confirm));
    EXPECT_EQ(dialog->retryLimit, c.retryLimit);
    EXPECT_EQ(StateOf(*dialog, kLimit).text, c.limitShown);
  }
}

// The steps build on one another in a single dialog, so moving one changes what the later
// expectations see.
TEST_F(SetPasswordDialogTest, OkFollowsEveryChange) {
  auto dialog = Opened<SetPasswordDialog>(wxString(), uint8_t{0});
  Type(*dialog, kPassword, "pass");
  Type(*dialog, kConfirm, "pass");
  // Matching passwords are not enough while the limit is empty.
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  Type(*dialog, kLimit, "3");
  EXPECT_TRUE(StateOf(*dialog, wxID_OK).enabled);
  ClearByUser(*dialog, kLimit);
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  // An emptied limit reads as 0, the same value that opens as an empty edit.
  EXPECT_EQ(dialog->retryLimit, 0);
  Type(*dialog, kLimit, "3");
  // Typing adds to the text already there, so the confirmation becomes "pass!" against "pass". The
  // same sign in the password edit makes them equal again.
  Type(*dialog, kConfirm, "!");
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  Type(*dialog, kPassword, "!");
  EXPECT_TRUE(StateOf(*dialog, wxID_OK).enabled);
  // The limit still holds "3", so after both edits are cleared only the empty password can be what
  // disables OK.
  ClearByUser(*dialog, kPassword);
  ClearByUser(*dialog, kConfirm);
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled) << "an empty password is refused even when both match";
  EXPECT_EQ(Held(dialog->password), "");
  EXPECT_EQ(Held(dialog->confirmPassword), "");
}

TEST_F(SetPasswordDialogTest, PasswordsStopAtThirtyTwoUtf16Units) {
  const wxString smiley = Text("\xF0\x9F\x98\x80");  // two UTF-16 units
  for (int id : {kPassword, kConfirm}) {
    SCOPED_TRACE(id);
    auto dialog = Opened<SetPasswordDialog>(wxString(), uint8_t{0});
    // The pair would take units 32 and 33, so it is dropped whole rather than split. Typing then
    // goes on: "b" becomes the 32nd unit and "c" no longer fits.
    Type(*dialog, id, Repeated('a', 31) + smiley + "bc");
    EXPECT_EQ(dialog->ControlText(id), Repeated('a', 31) + "b") << "a pair that does not fit is left out";

    ClearByUser(*dialog, id);
    // With 30 letters the pair fills units 31 and 32, leaving no room for "c".
    Type(*dialog, id, Repeated('a', 30) + smiley + "c");
    EXPECT_EQ(dialog->ControlText(id), Repeated('a', 30) + smiley) << "a pair that fits exactly goes in";

    // Each edit has its own member, so the one checked has to follow the id of the current round.
    const orsel::SecretText& member = id == kPassword ? dialog->password : dialog->confirmPassword;
    EXPECT_EQ(Held(member), Repeated('a', 30) + smiley);
  }
}

TEST_F(SetPasswordDialogTest, RunsModallyAndReopensWithTheChosenValues) {
  ui::testing::ModalRecorder recorder;
  recorder.QueueDialog([](wxDialog& shown) {
    // Throws if the dialog being run is of another type, instead of typing into the wrong one.
    auto& dialog = dynamic_cast<SetPasswordDialog&>(shown);
    Type(dialog, kPassword, "Pass 1");
    Type(dialog, kConfirm, "Pass 1");
    Type(dialog, kLimit, "7");
    Click(dialog, wxID_OK);
    // If the click ended nothing there is no result, and -1 makes the check on RunModal's answer
    // fail.
    return dialog.Result().value_or(-1);
  });
  DialogPtr<SetPasswordDialog> first(new SetPasswordDialog(nullptr, orsel::SecretText(), 0));
  ASSERT_EQ(first->RunModal(), wxID_OK);
  EXPECT_EQ(Held(first->password), "Pass 1");
  EXPECT_EQ(first->retryLimit, 7);

  // Only the password and the limit are handed on; the reopened dialog fills its confirmation from
  // the password.
  auto reopened = Opened<SetPasswordDialog>(first->password, first->retryLimit);
  EXPECT_EQ(StateOf(*reopened, kPassword).text, "Pass 1");
  EXPECT_EQ(StateOf(*reopened, kConfirm).text, "Pass 1");
  EXPECT_EQ(StateOf(*reopened, kLimit).text, "7");
  EXPECT_TRUE(StateOf(*reopened, wxID_OK).enabled);
  // Neither the modal run nor the reopening brought up a message box.
  EXPECT_TRUE(recorder.Boxes().empty());
}

TEST_F(SetPasswordDialogTest, CancelEndsWithIdCancelWhateverIsTyped) {
  ui::testing::ModalRecorder recorder;
  recorder.QueueDialog([](wxDialog& shown) {
    auto& dialog = dynamic_cast<SetPasswordDialog&>(shown);
    // Typed into the confirmation alone, so the two passwords differ when Cancel is clicked:
    // leaving this way does not depend on valid entries.
    Type(dialog, kConfirm, "x");
    Click(dialog, wxID_CANCEL);
    return dialog.Result().value_or(-1);
  });
  DialogPtr<SetPasswordDialog> dialog(new SetPasswordDialog(nullptr, Secret("pass"), 3));
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  // The list holds one title, so exactly one dialog was run, under its Japanese source text.
  EXPECT_EQ(recorder.DialogTitles(), std::vector<wxString>{Text("パスワード設定")});
}

}  // namespace
}  // namespace settings::testing

/*
 * Plays the user on the password change dialog and checks that three things stay in step: what the
 * edits show, whether OK is enabled and what the dialog's public members hold. Most tests get a
 * fresh dialog from Opened, which initialises it without showing it, then type into its edits and
 * read the members back as text through Held. The two modal tests construct the dialog themselves
 * and queue a callback that types and clicks while RunModal is under way, so the callback has to
 * be queued first.
 */
#include "settings/change_password_dialog.h"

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

constexpr int kCurrent = kCurrentPasswordEdit;
constexpr int kNew = kNewPasswordEdit;
constexpr int kConfirm = kNewConfirmEdit;
// The password setting dialog uses this same id for its limit, so the id names an edit only
// together with its dialog.
constexpr int kLimit = kRetryLimitEdit;

class ChangePasswordDialogTest : public ::testing::Test {
 protected:
  // Dereferences wxTheApp, so a wxApp has to exist before the first test of this fixture starts.
  void SetUp() override { wxTheApp->SetAppName("Settings"); }

  // AsArgument turns the two empty strings into secrets on the way to the constructor; the limit
  // of 0 is the value the dialog shows as an empty edit.
  static DialogPtr<ChangePasswordDialog> OpenedEmpty() {
    return Opened<ChangePasswordDialog>(wxString(), wxString(), uint8_t{0});
  }
};

TEST_F(ChangePasswordDialogTest, MasksThePasswordsAndTakesAnyCharacterAsLimit) {
  auto dialog = OpenedEmpty();
  for (int id : {kCurrent, kNew, kConfirm}) {
    EXPECT_TRUE(dialog->Control(id)->HasFlag(wxTE_PASSWORD)) << id;
    EXPECT_EQ(StateOf(*dialog, id).typingLimit, 32u) << id;
  }
  EXPECT_FALSE(dialog->Control(kLimit)->HasFlag(wxTE_PASSWORD));
  // Signs can be typed as well as digits, so it is the rule behind OK that turns down an entry
  // such as "-1", not the edit.
  EXPECT_FALSE(dialog->Edit(kLimit)->DigitsOnly());
  EXPECT_EQ(StateOf(*dialog, kLimit).typingLimit, 2u);
}

TEST_F(ChangePasswordDialogTest, FirstOpeningIsEmptyWithOkDisabledAndFocusOnTheCurrentPassword) {
  auto dialog = OpenedEmpty();
  for (int id : {kCurrent, kNew, kConfirm, kLimit}) EXPECT_EQ(StateOf(*dialog, id).text, "") << id;
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  EXPECT_TRUE(StateOf(*dialog, wxID_CANCEL).enabled);
  // Focus settles only on a dialog that is on screen, so this check has to show it: FocusOnceShown
  // handles events until the focused window lies inside the dialog, then hides it again.
  EXPECT_EQ(FocusOnceShown(*dialog), dialog->Control(kCurrent));
}

// The caller's values go in through the edits: a current password the drive
// refused comes back for correction, and a limit of 0 leaves its edit empty.
TEST_F(ChangePasswordDialogTest, OpensWithTheCallersValues) {
  struct Case {
    const char* current;
    const char* next;
    uint8_t limit;
    const char* limitText;
    bool ok;
  };
  // Each refused case differs from an accepted one in a single value: an empty current password,
  // an empty new one, or a limit outside 1 to 99. The limit of 100 appears with all three digits
  // because the two-character stop applies to typing, not to values the caller passes in.
  // Repeating the old password as the new one is accepted.
  const Case cases[] = {
      {.current = "old", .next = "new", .limit = 3, .limitText = "3", .ok = true},
      {.current = "", .next = "new", .limit = 3, .limitText = "3", .ok = false},
      {.current = "old", .next = "", .limit = 3, .limitText = "3", .ok = false},
      {.current = "old", .next = "new", .limit = 0, .limitText = "", .ok = false},
      {.current = "old", .next = "old", .limit = 99, .limitText = "99", .ok = true},
      {.current = "old", .next = "new", .limit = 100, .limitText = "100", .ok = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " / " + c.next + " / " + std::to_string(c.limit));
    auto dialog = Opened<ChangePasswordDialog>(Text(c.current), Text(c.next), c.limit);
    EXPECT_EQ(StateOf(*dialog, kCurrent).text, Text(c.current));
    EXPECT_EQ(StateOf(*dialog, kNew).text, Text(c.next));
    // The caller passes no confirmation: the new password fills both edits, so a mismatch can
    // never be what disables OK here.
    EXPECT_EQ(StateOf(*dialog, kConfirm).text, Text(c.next));
    EXPECT_EQ(StateOf(*dialog, kLimit).text, c.limitText);
    EXPECT_EQ(StateOf(*dialog, wxID_OK).enabled, c.ok);
    EXPECT_EQ(Held(dialog->currentPassword), Text(c.current));
    EXPECT_EQ(Held(dialog->newPassword), Text(c.next));
    EXPECT_EQ(Held(dialog->confirmPassword), Text(c.next));
    // The member keeps the caller's limit even when OK refuses it, as with 100.
    EXPECT_EQ(dialog->retryLimit, c.limit);
  }
}

// The rule is the form's (settings/rules/tests/password_rules_test.cpp);
// here each edit reaches its place in it, the limit as the rule reads it.
TEST_F(ChangePasswordDialogTest, OkFollowsTheRuleForWhatIsTyped) {
  struct Case {
    const char* current;
    const char* next;
    const char* confirm;
    const char* limit;
    bool ok;
    uint8_t retryLimit;
  };
  // The members follow the edits whether or not OK accepts them, so refused cases have an expected
  // limit too. "-1" fits in two characters and reads as 255, which is -1 wrapped into a uint8_t,
  // and OK stays disabled. "New" against "new" shows that the comparison heeds case.
  const Case cases[] = {
      {.current = "old", .next = "new", .confirm = "new", .limit = "3", .ok = true, .retryLimit = 3},
      {.current = "", .next = "new", .confirm = "new", .limit = "3", .ok = false, .retryLimit = 3},
      {.current = "old", .next = "new", .confirm = "New", .limit = "3", .ok = false, .retryLimit = 3},
      {.current = "old", .next = "new", .confirm = "new", .limit = "-1", .ok = false, .retryLimit = 255},
      {.current = "old",
       .next = "new",
       .confirm = "new",
       .limit = "456",
       .ok = true,
       .retryLimit = 45},  // a third character cannot be typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " / " + c.next + " / " + c.confirm + " / " + c.limit);
    auto dialog = OpenedEmpty();
    Type(*dialog, kCurrent, Text(c.current));
    Type(*dialog, kNew, Text(c.next));
    Type(*dialog, kConfirm, Text(c.confirm));
    Type(*dialog, kLimit, Text(c.limit));
    EXPECT_EQ(StateOf(*dialog, wxID_OK).enabled, c.ok);
    EXPECT_EQ(Held(dialog->currentPassword), Text(c.current));
    EXPECT_EQ(Held(dialog->newPassword), Text(c.next));
    EXPECT_EQ(Held(dialog->confirmPassword), Text(c.confirm));
    EXPECT_EQ(dialog->retryLimit, c.retryLimit);
  }
}

// One dialog goes through all the steps, so each expectation depends on the text left by the steps
// before it.
TEST_F(ChangePasswordDialogTest, OkFollowsEveryChange) {
  auto dialog = Opened<ChangePasswordDialog>(Text("old"), Text("new"), uint8_t{3});
  EXPECT_TRUE(StateOf(*dialog, wxID_OK).enabled);
  ClearByUser(*dialog, kCurrent);
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled) << "an empty current password is refused";
  Type(*dialog, kCurrent, "new");
  EXPECT_TRUE(StateOf(*dialog, wxID_OK).enabled) << "the new password may repeat the current one";
  ClearByUser(*dialog, kLimit);
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  Type(*dialog, kLimit, "10");
  EXPECT_TRUE(StateOf(*dialog, wxID_OK).enabled);
  // Type adds to what the edit holds: the new password becomes "new!" while the confirmation is
  // still "new", until the same sign is typed there.
  Type(*dialog, kNew, "!");
  EXPECT_FALSE(StateOf(*dialog, wxID_OK).enabled);
  Type(*dialog, kConfirm, "!");
  EXPECT_TRUE(StateOf(*dialog, wxID_OK).enabled);
  EXPECT_EQ(Held(dialog->currentPassword), "new");
  EXPECT_EQ(Held(dialog->newPassword), "new!");
  EXPECT_EQ(dialog->retryLimit, 10);
}

TEST_F(ChangePasswordDialogTest, PasswordsStopAtThirtyTwoUtf16Units) {
  const wxString smiley = Text("\xF0\x9F\x98\x80");  // two UTF-16 units
  for (int id : {kCurrent, kNew, kConfirm}) {
    SCOPED_TRACE(id);
    auto dialog = OpenedEmpty();
    // After 31 letters one unit is free. The pair needs two and is skipped whole, "b" takes the
    // 32nd place and "c" finds none left.
    Type(*dialog, id, Repeated('a', 31) + smiley + "bc");
    EXPECT_EQ(dialog->ControlText(id), Repeated('a', 31) + "b") << "a pair that does not fit is left out";

    ClearByUser(*dialog, id);
    // Here 30 letters and the pair make exactly 32, so only "c" is refused.
    Type(*dialog, id, Repeated('a', 30) + smiley + "c");
    EXPECT_EQ(dialog->ControlText(id), Repeated('a', 30) + smiley) << "a pair that fits exactly goes in";

    // Picks the member that belongs to the edit just typed into, to show that the pair arrives
    // there unbroken as well.
    const orsel::SecretText& member = id == kCurrent ? dialog->currentPassword
                                      : id == kNew   ? dialog->newPassword
                                                     : dialog->confirmPassword;
    EXPECT_EQ(Held(member), Repeated('a', 30) + smiley);
  }
}

TEST_F(ChangePasswordDialogTest, RunsModallyAndReopensWithTheChosenValues) {
  ui::testing::ModalRecorder recorder;
  recorder.QueueDialog([](wxDialog& shown) {
    // A cast to a reference throws std::bad_cast if some other dialog is run, so the wrong dialog
    // cannot pass unnoticed.
    auto& dialog = dynamic_cast<ChangePasswordDialog&>(shown);
    Type(dialog, kCurrent, "Old 1");
    Type(dialog, kNew, "New 2");
    Type(dialog, kConfirm, "New 2");
    Type(dialog, kLimit, "12");
    Click(dialog, wxID_OK);
    // Without a result the callback returns -1, which cannot be taken for wxID_OK.
    return dialog.Result().value_or(-1);
  });
  DialogPtr<ChangePasswordDialog> first(
      new ChangePasswordDialog(nullptr, orsel::SecretText(), orsel::SecretText(), 0));
  ASSERT_EQ(first->RunModal(), wxID_OK);
  EXPECT_EQ(Held(first->currentPassword), "Old 1");
  EXPECT_EQ(Held(first->newPassword), "New 2");
  EXPECT_EQ(first->retryLimit, 12);

  // The first dialog's members are handed on by reference, so it has to outlive this call.
  auto reopened = Opened<ChangePasswordDialog>(first->currentPassword, first->newPassword, first->retryLimit);
  EXPECT_EQ(StateOf(*reopened, kCurrent).text, "Old 1");
  EXPECT_EQ(StateOf(*reopened, kNew).text, "New 2");
  EXPECT_EQ(StateOf(*reopened, kConfirm).text, "New 2");
  EXPECT_EQ(StateOf(*reopened, kLimit).text, "12");
  EXPECT_TRUE(StateOf(*reopened, wxID_OK).enabled);
  EXPECT_TRUE(recorder.Boxes().empty());
}

TEST_F(ChangePasswordDialogTest, CancelEndsWithIdCancel) {
  ui::testing::ModalRecorder recorder;
  recorder.QueueDialog([](wxDialog& shown) {
    auto& dialog = dynamic_cast<ChangePasswordDialog&>(shown);
    Click(dialog, wxID_CANCEL);
    return dialog.Result().value_or(-1);
  });
  // These values would enable OK, so wxID_CANCEL can only come from the button clicked.
  DialogPtr<ChangePasswordDialog> dialog(new ChangePasswordDialog(nullptr, Secret("old"), Secret("new"), 3));
  EXPECT_EQ(dialog->RunModal(), wxID_CANCEL);
  EXPECT_EQ(recorder.DialogTitles(), std::vector<wxString>{Text("パスワード変更")});
}

}  // namespace
}  // namespace settings::testing

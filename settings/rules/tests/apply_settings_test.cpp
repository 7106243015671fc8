// OK's two sequences against the scripted library: the calls, their
// arguments, and how each failing step ends.
#include "settings/rules/apply_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "device/tests/key_bytes.h"
#include "device/tests/sequence_testing.h"
#include "drive_ui/rules/tests/closing_printing.h"
#include "settings/rules/lock_state_rules.h"
#include "settings/rules/settings_form.h"

namespace settings {
namespace {

using orsel::ErrorInfo;
using orsel::KeyBytes;
using orsel::Operation;
using orsel::SequenceOutcome;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Queue;
using orsel::fake::Reply;
using orsel::fake::Succeed;
using orsel::testing::FailedWith;
using orsel::testing::Ops;
using orsel::testing::StatusOf;

// The table an initial setup is given: a total of 7864320 sectors with the planned layout written
// into it. The failure and success tests share it through table_, and the bytes sent are compared
// with it.
orsel::AreaTable Planned() {
  orsel::AreaTable table;
  table.SetTotalSectors(7864320);
  table.WritePlannedLayout();
  return table;
}

// Runs both sequences on one scripted library. The helpers fix the passwords and retry limits, so
// a test states only what it varies: the period, and whether a password change is included.
class ApplySettingsTest : public ::testing::Test {
 protected:
  // ApplyChanges reads the status first and goes on at lock state 4; at 3 it refuses. The
  // constructor body runs after the members are built, so fake_ already exists when this default
  // is set.
  ApplySettingsTest() { orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4))); }

  // The default period is 30 days: 30 * 86400 = 2592000 seconds.
  SequenceOutcome Initial(uint32_t period = 2592000) {
    return ApplyInitialSetup(
        device_,
        {.plannedTable = table_, .password = password_, .retryLimit = 3, .erasePeriodSeconds = period});
  }
  // Without a password the optional stays empty and no ChangeAuthInfo_L1 is expected. The retry
  // limit is 7 here and 3 in Initial, so the two sequences can be told apart by their arguments.
  SequenceOutcome Change(bool withPassword, std::optional<uint32_t> period) {
    std::optional<PasswordChange> change;
    if (withPassword) change.emplace(PasswordChange{current_, password_, 7});
    return ApplyChanges(device_, change, period);
  }

  orsel::fake::ScopedFake fake_;
  orsel::DeviceLink device_{orsel::testing::kSequenceHandle};
  orsel::AreaTable table_ = Planned();
  orsel::SecretText password_{u"秘密pass"};
  orsel::SecretText current_{u"old"};
};

// The order matters: the failure test takes prefixes of this list as the calls expected up to the
// failing step.
const std::vector<std::string> kInitialSequence = {"SetAreaInfos",   "SetEncryptionInfo", "SetAuthInfo_L1",
                                                   "SetErasePeriod", "SetIdleLockPeriod", "ReconnectDevice"};

TEST_F(ApplySettingsTest, InitialSetupSendsEverythingThenReconnects) {
  const SequenceOutcome outcome = Initial();
  EXPECT_EQ(outcome, orsel::Completed());
  EXPECT_EQ(ClosingAfterInitialSetup(outcome), drive_ui::Closing::kCloses);
  EXPECT_EQ(Ops(), kInitialSequence);
  const std::vector<orsel::fake::Call>& calls = orsel::fake::Calls();
  // The 40 bytes sent are bytes 12 to 51 of the table, so its first 12 stay behind; the second
  // argument is the same 40.
  EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{7, 40, 0}));
  EXPECT_EQ(calls[0].inputs.at(0), std::vector<uint8_t>(table_.data() + 12, table_.data() + 52));
  // The fourth argument is the retry limit, 3 as Initial gives it.
  EXPECT_EQ(calls[2].args, (std::vector<uint32_t>{7, 1, 0, 3, 0, 0, 0}));
  EXPECT_EQ(calls[2].inputs.at(0), KeyBytes(u"秘密pass"));
  EXPECT_EQ(calls[3].args, (std::vector<uint32_t>{7, 2592000}));
  // Initial names no idle-lock period, yet the sequence writes one, as 0.
  EXPECT_EQ(calls[4].args, (std::vector<uint32_t>{7, 0}));
}

TEST_F(ApplySettingsTest, InitialSetupStopsAtTheFirstFailureAndStaysOpen) {
  // ReconnectDevice is left out: the steps scripted to fail here are the five writes before it.
  const std::pair<Op, Operation> steps[] = {{Op::kSetAreaInfos, Operation::kSetAreaInfos},
                                            {Op::kSetEncryptionInfo, Operation::kSetEncryptionInfo},
                                            {Op::kSetAuthInfoL1, Operation::kSetAuthInfoL1},
                                            {Op::kSetErasePeriod, Operation::kSetErasePeriod},
                                            {Op::kSetIdleLockPeriod, Operation::kSetIdleLockPeriod}};
  for (std::size_t failing = 0; failing < std::size(steps); ++failing) {
    SCOPED_TRACE(orsel::fake::OpName(steps[failing].first));
    // Calls and replies of the round before must not count in this one. The status default need
    // not be set again, since initial setup reads no status.
    orsel::fake::Reset();
    // Codes 30 to 34, one for each step, so that an outcome carrying another step's error would
    // not match.
    const ErrorInfo error = ErrorInfo::FromCode(static_cast<uint32_t>(30 + failing));
    Queue(steps[failing].first, Fail(error));
    const SequenceOutcome outcome = Initial();
    EXPECT_EQ(outcome, FailedWith(steps[failing].second, error));
    EXPECT_EQ(ClosingAfterInitialSetup(outcome), drive_ui::Closing::kStaysOpen);
    // The calls up to and including the failing one, then the read of its error. With failing = 2
    // that is SetAreaInfos, SetEncryptionInfo, SetAuthInfo_L1 and GetErrorInfo.
    std::vector<std::string> expected(kInitialSequence.begin(),
                                      kInitialSequence.begin() + static_cast<std::ptrdiff_t>(failing) + 1);
    expected.push_back("GetErrorInfo");
    EXPECT_EQ(Ops(), expected);
  }
}

TEST_F(ApplySettingsTest, ChangeOutcomes) {
  const ErrorInfo error31 = ErrorInfo::FromCode(31);
  // This and notReady differ in the first value alone, which decides between a wrong current
  // password and an ordinary failure whose error is read a second time.
  const ErrorInfo wrongCurrent = ErrorInfo::FromSense(0x05, 0x74, 0x40);
  const ErrorInfo notReady = ErrorInfo::FromSense(0x02, 0x74, 0x40);
  const ErrorInfo readAgain = ErrorInfo::FromSense(0x0B, 0x47, 0x03);
  struct Case {
    std::string name;
    bool withPassword;
    // Empty means that no period is written; 0 is a value like others and is sent.
    std::optional<uint32_t> period;
    // Replies queued in this order for each operation. An operation with none queued falls back to
    // its default, which is how the empty scripts run to completion.
    std::vector<std::pair<Op, Reply>> script;
    std::vector<std::string> calls;
    SequenceOutcome outcome;
    drive_ui::Closing closing;
  };
  // In these cases the dialog stays open only when ChangeAuthInfo_L1 itself fails, whether as a
  // wrong password or otherwise. A failed status read, a drive not unlocked and a failed period
  // write close it, the last even though the new password is already on the drive.
  const std::vector<Case> cases = {
      {.name = "password and period",
       .withPassword = true,
       .period = 300u,
       .script = {},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod"},
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "period only",
       .withPassword = false,
       .period = 0u,
       .script = {},
       .calls = {"GetDeviceStatus", "SetErasePeriod"},
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "password only, the drive keeping its period",
       .withPassword = true,
       .period = std::nullopt,
       .script = {},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1"},
       .outcome = orsel::Completed(),
       .closing = drive_ui::Closing::kCloses},
      {.name = "status read fails",
       .withPassword = true,
       .period = 300u,
       .script = {{Op::kGetDeviceStatus, Fail(error31)}},
       .calls = {"GetDeviceStatus", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kGetDeviceStatus, error31),
       .closing = drive_ui::Closing::kCloses},
      {.name = "not unlocked",
       .withPassword = false,
       .period = 300u,
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(3))}},
       .calls = {"GetDeviceStatus"},
       .outcome = orsel::Refused(orsel::Notice{orsel::Tr(kNotUnlockedText), orsel::NoticeKind::kWarning}),
       .closing = drive_ui::Closing::kCloses},
      {.name = "current password refused",
       .withPassword = true,
       .period = 300u,
       .script = {{Op::kChangeAuthInfoL1, Fail(wrongCurrent)}},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "GetErrorInfo"},
       .outcome = {.ending = orsel::Ending::kWrongPassword,
                   .failedCall = Operation::kChangeAuthInfoL1,
                   .error = wrongCurrent,
                   .notice =
                       orsel::Notice{orsel::Tr(kWrongCurrentPasswordText), orsel::NoticeKind::kWarning}},
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "refusal while not ready: the record read again is shown",
       .withPassword = true,
       .period = 300u,
       .script = {{Op::kChangeAuthInfoL1, Fail(notReady)},
                  {Op::kGetErrorInfo, Succeed()},
                  {Op::kGetErrorInfo, orsel::testing::ErrorReadGiving(readAgain)}},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "GetErrorInfo", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kChangeAuthInfoL1, notReady, readAgain),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "period write fails after the password change",
       .withPassword = true,
       .period = 300u,
       .script = {{Op::kSetErasePeriod, Fail(error31)}},
       .calls = {"GetDeviceStatus", "ChangeAuthInfo_L1", "SetErasePeriod", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kSetErasePeriod, error31),
       .closing = drive_ui::Closing::kCloses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orsel::fake::Reset();
    // Set after the reset and before the script, so that a case which queues its own status has
    // that one taken first.
    orsel::fake::SetDefault(Op::kGetDeviceStatus, Succeed(StatusOf(4)));
    for (const auto& [op, reply] : c.script) Queue(op, reply);
    const SequenceOutcome outcome = Change(c.withPassword, c.period);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ClosingAfterChanges(outcome), c.closing);
    EXPECT_EQ(Ops(), c.calls);
    // A reply left over would mean that the sequence never reached the step the case is about.
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
  }
}

TEST_F(ApplySettingsTest, ChangeSendsNewKeyCurrentKeyLimitAndPeriod) {
  EXPECT_EQ(Change(true, 90000u), orsel::Completed());
  const std::vector<orsel::fake::Call>& calls = orsel::fake::Calls();
  ASSERT_EQ(calls.size(), 3u);
  // The first argument of each call is the handle, 7 in these tests.
  EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{7, 36}));
  // The two sevens differ in meaning: the first is the handle, the fourth the retry limit from
  // Change.
  EXPECT_EQ(calls[1].args, (std::vector<uint32_t>{7, 1, 0, 7, 0, 0, 0}));
  // The new key is the first input and the current key the second, the reverse of the order in
  // PasswordChange.
  EXPECT_EQ(calls[1].inputs.at(0), KeyBytes(u"秘密pass"));
  EXPECT_EQ(calls[1].inputs.at(1), KeyBytes(u"old"));
  // 90000 seconds are 25 hours, not a whole number of days, and they are sent as they are.
  EXPECT_EQ(calls[2].args, (std::vector<uint32_t>{7, 90000}));
}

// The passwords OK derives its keys from are the form's: while the dialog
// lives they are replaced as the user chooses again, and they go with it.
// Neither leaves its UTF-16 units in the form's memory.
TEST_F(ApplySettingsTest, TheFormsPasswordsLeaveNoUnitsBehind) {
  // No three units in a row in common.
  const std::u16string first = u"Alpha-1234", current = u"Brown#5678", second = u"Zed";
  // Any three units of the text in a row: a replaced password overwritten
  // only where the new one lies still shows its tail.
  auto holds = [](const unsigned char* bytes, std::size_t size, std::u16string_view text) {
    // The form's memory is searched as plain bytes, so a piece is found at whatever offset it
    // lies.
    const std::string_view memory(reinterpret_cast<const char*>(bytes), size);
    // A text of 10 units gives 8 overlapping pieces and "Zed" exactly one. A text under three
    // units would give none and be reported as absent.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
      const std::string_view piece(reinterpret_cast<const char*>(text.data() + i), 3 * sizeof(char16_t));
      if (memory.find(piece) != std::string_view::npos) return true;
    }
    return false;
  };
  // The form lives in a buffer of the test's own, so its bytes can still be looked at after the
  // destructor has run. The alignment is what placement new requires.
  alignas(SettingsForm) unsigned char storage[sizeof(SettingsForm)];
  auto* form = new (storage) SettingsForm();
  form->PasswordChangeChosen(orsel::SecretText(current), orsel::SecretText(first), 3);
  // Shows that the search does find a password kept in the form; without this the checks for
  // absence below could pass for nothing.
  ASSERT_TRUE(holds(storage, sizeof storage, first));

  // Reads the form anew at each call, so the second ApplyChanges gets the password chosen in
  // between.
  const auto change = [&] {
    return PasswordChange{form->CurrentPassword(), form->Password(), form->RetryLimit()};
  };
  // A wrong current password keeps the dialog open, which is how a user comes to choose again in
  // the same form.
  Queue(Op::kChangeAuthInfoL1, Fail(ErrorInfo::FromSense(0x05, 0x74, 0x40)));
  ASSERT_EQ(ApplyChanges(device_, change(), std::nullopt).ending, orsel::Ending::kWrongPassword);
  // Chosen again in the change dialog.
  form->PasswordChangeChosen(orsel::SecretText(current), orsel::SecretText(second), 3);
  // "Zed" would cover just the first three units of "Alpha-1234"; "ha-1234" would still be found
  // if the rest were not wiped.
  EXPECT_FALSE(holds(storage, sizeof storage, first)) << "the replaced password";
  ASSERT_EQ(ApplyChanges(device_, change(), std::nullopt), orsel::Completed());

  // Placement new has no matching delete, so the destructor is called by hand. The buffer itself
  // lives on for the two searches that follow.
  form->~SettingsForm();
  EXPECT_FALSE(holds(storage, sizeof storage, current)) << "the current password";
  EXPECT_FALSE(holds(storage, sizeof storage, second)) << "the new password";
}

}  // namespace
}  // namespace settings

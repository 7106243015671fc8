// The authenticate button: the key sent, the four outcomes, the pause.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "auth/tests/auth_dialog_fixture.h"
#include "device/tests/key_bytes.h"
#include "ui/utf16.h"

namespace auth::testing {
namespace {

using orsel::ErrorInfo;
using orsel::KeyBytes;
using orsel::fake::Op;
using orsel::fake::Reply;
using ::testing::ElementsAre;
using ui::MessageIcon;
using ui::testing::StateOf;
using namespace std::chrono_literals;

// The library answering a second error read with a record of its own.
Reply ErrorReadGiving(const ErrorInfo& error) {
  // Only the error field is filled in; whatever else a Reply holds keeps its default.
  Reply reply;
  reply.error = error;
  return reply;
}

// These spellings are compared with the names the fake records, so they must match its own
// exactly.
const std::string kAuthenticate = "ORSEL_Authenticate";
const std::string kErrorInfo = "ORSEL_GetErrorInfo";
const std::string kStatus = "ORSEL_GetDeviceStatus";

// One press of the authenticate button: the replies scripted before it and what must be seen after
// it. An empty optional queues nothing for that call. A reply that is given must be used up by the
// press, since the test allows no unused ones.
struct OutcomeCase {
  const char* name;
  Reply authentication;
  std::optional<Reply> statusQuery;
  std::optional<Reply> secondErrorRead;
  std::string boxText;
  MessageIcon boxIcon;
  bool closes;  // with wxID_OK; else the dialog stays open
  // The whole call log in order. Start-up calls are missing from it, so the log has to be empty
  // once OpenOnLockedDrive returns.
  std::vector<std::string> calls;
};

// Both records carry 0x74, 0x40 and differ only in the sense key, and both must read as a wrong
// password. With 0x41 in the last place, as in the third row below, the drive's status is asked
// instead.
const ErrorInfo kWrongIllegalRequest = ErrorInfo::FromSense(0x05, 0x74, 0x40);
const ErrorInfo kWrongNotReady = ErrorInfo::FromSense(0x02, 0x74, 0x40);

// Which answer is which outcome is the sequence's rule (auth/rules/tests)
// and the error record's (device/tests); here each kind of outcome shows its
// box and closes, or keeps the dialog open after the pause.
TEST_F(AuthDialogTest, AuthenticationOutcomes) {
  // The box shows this prefix and then the record as three two-digit hex numbers: FromSense(0x0B,
  // 0x47, 0x03) ends in "0B-47-03".
  const std::string kScsi = "SCSIコマンドのエラーが発生しました。\n\n";
  const OutcomeCase cases[] = {
      {.name = "accepted",
       .authentication = orsel::fake::Succeed(),
       .statusQuery = {},
       .secondErrorRead = {},
       .boxText = "認証に成功しました。",
       .boxIcon = MessageIcon::kInformation,
       .closes = true,
       .calls = {kAuthenticate}},
      {.name = "wrong password, illegal request",
       .authentication = orsel::fake::Fail(kWrongIllegalRequest),
       .statusQuery = {},
       .secondErrorRead = {},
       .boxText = "認証に失敗しました。",
       .boxIcon = MessageIcon::kError,
       .closes = false,
       .calls = {kAuthenticate, kErrorInfo}},
      {.name = "other qualifier, drive lost",
       .authentication = orsel::fake::Fail(ErrorInfo::FromSense(0x05, 0x74, 0x41)),
       .statusQuery = orsel::fake::Succeed(StatusWithLockState(5)),
       .secondErrorRead = {},
       .boxText = "Orselドライブが失われました。",
       .boxIcon = MessageIcon::kError,
       .closes = true,
       .calls = {kAuthenticate, kErrorInfo, kStatus}},
      {.name = "the record read after the status query is shown",
       .authentication = orsel::fake::Fail(ErrorInfo::FromSense(0x04, 0x44, 0x00)),
       .statusQuery = orsel::fake::Succeed(StatusWithLockState(3)),
       .secondErrorRead = ErrorReadGiving(ErrorInfo::FromSense(0x0B, 0x47, 0x03)),
       .boxText = kScsi + "SENSE: 0B-47-03",
       .boxIcon = MessageIcon::kError,
       .closes = true,
       .calls = {kAuthenticate, kErrorInfo, kStatus, kErrorInfo}},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    AuthDialogPtr dialog = OpenOnLockedDrive();
    // The list belongs to the fixture and outlives a row. Cleared here, the 1000 ms of the
    // wrong-password row cannot reach the next row, which expects no pause.
    pauses_.clear();
    // The button is off while the edit is empty, so a press needs some text first. Which text does
    // not matter here: the queued reply decides the outcome.
    ui::testing::Type(*dialog, kPasswordEdit, "Pa55");
    orsel::fake::Queue(Op::kAuthenticate, c.authentication);
    if (c.statusQuery) orsel::fake::Queue(Op::kGetDeviceStatus, *c.statusQuery);
    // Replies to one call are used in order. The error read right after the failed authentication
    // takes the plain success, so 0B-47-03 is left for the read that follows the status query.
    if (c.secondErrorRead) {
      orsel::fake::Queue(Op::kGetErrorInfo, orsel::fake::Succeed());
      orsel::fake::Queue(Op::kGetErrorInfo, *c.secondErrorRead);
    }

    ui::testing::Click(*dialog, kAuthenticateButton);

    EXPECT_EQ(orsel::fake::CallNames(), c.calls);
    // A reply left over would mean that the press asked the drive for less than the row scripted.
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
    // An ASSERT, because the lines below index the first box.
    ASSERT_EQ(recorder_.Boxes().size(), 1u);
    EXPECT_EQ(std::string(recorder_.Boxes()[0].text.utf8_str()), c.boxText);
    EXPECT_EQ(recorder_.Boxes()[0].icon, c.boxIcon);
    EXPECT_EQ(recorder_.Boxes()[0].buttons, ui::MessageButtons::kOk);
    EXPECT_EQ(recorder_.Boxes()[0].caption, "Auth");
    // Each closing row ends with wxID_OK, the lost drive and the SCSI error included, so that
    // result alone does not tell that the password was accepted.
    if (c.closes) {
      EXPECT_EQ(dialog->Result(), wxID_OK);
      EXPECT_FALSE(dialog->IsTimerRunning());
      EXPECT_TRUE(pauses_.empty());
    } else {
      EXPECT_FALSE(dialog->Result().has_value());
      EXPECT_TRUE(dialog->IsTimerRunning());
      EXPECT_THAT(pauses_, ElementsAre(1000ms));
    }
  }
}

TEST_F(AuthDialogTest, SendsTheKeyOfTheEnteredPasswordOnTheHandle) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  // Beyond ASCII, and beyond the BMP: the key is made from UTF-16 units.
  ui::testing::Paste(*dialog, kPasswordEdit, wxString::FromUTF8("a\xE3\x81\x82\xF0\x9F\x94\x91"));
  ui::testing::Click(*dialog, kAuthenticateButton);

  const std::vector<orsel::fake::Call> calls = orsel::fake::CallsTo(Op::kAuthenticate);
  ASSERT_EQ(calls.size(), 1u);
  // The plain arguments are the handle and a 0. The key is not among them: the fake records it as
  // an input buffer, checked below.
  EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{kHandle, 0}));
  ASSERT_EQ(calls[0].inputs.size(), 1u);
  // Three characters but four UTF-16 units: 0x0061, 0x3042 and the surrogate pair 0xD83D 0xDD11
  // for U+1F511.
  EXPECT_EQ(calls[0].inputs[0], KeyBytes(u"a\u3042\U0001F511"));
}

// Typing stops at 32 units, so the key holds one character in every byte and
// nothing wraps around onto the first ones.
TEST_F(AuthDialogTest, LongestPasswordFillsTheKeyOnce) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  // 36 characters are typed: ten digits, the 22 letters a to v, and four capitals that fall past
  // the limit of 32 and must not reach the key.
  ui::testing::Type(*dialog, kPasswordEdit, "0123456789abcdefghijklmnopqrstuvWXYZ");
  ui::testing::Click(*dialog, kAuthenticateButton);
  ASSERT_EQ(orsel::fake::CallsTo(Op::kAuthenticate).size(), 1u);
  EXPECT_EQ(orsel::fake::CallsTo(Op::kAuthenticate)[0].inputs.at(0),
            KeyBytes(u"0123456789abcdefghijklmnopqrstuv"));
}

TEST_F(AuthDialogTest, WrongPasswordPausesAfterTheBoxAndKeepsTheDialogAsItWas) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  ui::testing::Type(*dialog, kPasswordEdit, "guess");
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(kWrongIllegalRequest));
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(kWrongNotReady));
  // Filled from inside each box with the number of pauses made so far. The first box sees 0 and
  // the second sees 1, which places the first pause between the two boxes.
  std::vector<size_t> pausesWhileBoxOpen;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // One answer is queued for each press. The callbacks hold references to locals of this test,
    // so the presses must happen before it returns.
    recorder_.QueueAnswer([&](const ui::testing::RecordedBox&) {
      pausesWhileBoxOpen.push_back(pauses_.size());
      return ui::MessageAnswer::kOk;
    });
  }

  ui::testing::Click(*dialog, kAuthenticateButton);
  ui::testing::Click(*dialog, kAuthenticateButton);

  EXPECT_THAT(pausesWhileBoxOpen, ElementsAre(0u, 1u)) << "each pause comes once its box is closed";
  EXPECT_THAT(pauses_, ElementsAre(1000ms, 1000ms));
  EXPECT_EQ(recorder_.BoxTexts(), (std::vector<wxString>{ui::FromUtf8("認証に失敗しました。"),
                                                         ui::FromUtf8("認証に失敗しました。")}));
  EXPECT_EQ(StateOf(*dialog, kPasswordEdit).text, "guess");
  EXPECT_TRUE(StateOf(*dialog, kAuthenticateButton).enabled);
  EXPECT_TRUE(dialog->IsTimerRunning());
  EXPECT_FALSE(dialog->Result().has_value());
  const std::vector<orsel::fake::Call> attempts = orsel::fake::CallsTo(Op::kAuthenticate);
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].inputs, attempts[1].inputs) << "the same text gives the same key";
  // Neither the illegal-request nor the not-ready record leads to a status query.
  EXPECT_TRUE(orsel::fake::CallsTo(Op::kGetDeviceStatus).empty());

  // The user may then change the text and try again at once.
  ui::testing::Type(*dialog, kPasswordEdit, "!");
  // Typing adds to the kept text, giving "guess!". No reply is queued for this third attempt, so
  // the fake's default answers it, and the log index is 2 because the first two attempts are still
  // recorded.
  ui::testing::Click(*dialog, kAuthenticateButton);
  EXPECT_EQ(orsel::fake::CallsTo(Op::kAuthenticate).at(2).inputs.at(0), KeyBytes(u"guess!"));
  EXPECT_EQ(dialog->Result(), wxID_OK);
}

// The wrong-password test comes first and alone decides: a drive that would
// now report itself lost is not asked.
TEST_F(AuthDialogTest, WrongPasswordIsNeverCheckedForALostDrive) {
  AuthDialogPtr dialog = OpenOnLockedDrive();
  ui::testing::Type(*dialog, kPasswordEdit, "x");
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(kWrongNotReady));
  // Set only after the dialog is open, as start-up reads the status too and must find the drive
  // locked. Being a default, it would answer a query at whatever point one came.
  orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockState(5)));
  ui::testing::Click(*dialog, kAuthenticateButton);
  EXPECT_EQ(recorder_.BoxTexts(), std::vector<wxString>{ui::FromUtf8("認証に失敗しました。")});
  EXPECT_TRUE(orsel::fake::CallsTo(Op::kGetDeviceStatus).empty());
}

}  // namespace
}  // namespace auth::testing

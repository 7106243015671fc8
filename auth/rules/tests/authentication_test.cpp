// The authentication sequence against the scripted library: the key sent,
// and the outcome of each answer the drive can give.
#include "auth/rules/authentication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/tests/key_bytes.h"
#include "device/tests/sequence_testing.h"
#include "drive_ui/rules/tests/closing_printing.h"

namespace auth {
namespace {

using orsel::ErrorInfo;
using orsel::Notice;
using orsel::NoticeKind;
using orsel::Operation;
using orsel::SequenceOutcome;
using orsel::fake::Fail;
using orsel::fake::Op;
using orsel::fake::Reply;
using orsel::fake::Succeed;
using orsel::testing::FailedWith;
using orsel::testing::Ops;
using orsel::testing::StatusOf;

// The outcome expected for a wrong password under either sense key. The pause is spelled out as
// 1000 ms instead of using kWrongPasswordPause, so a change to that constant fails the test.
SequenceOutcome WrongPassword(const ErrorInfo& error) {
  return {.ending = orsel::Ending::kWrongPassword,
          .failedCall = Operation::kAuthenticate,
          .error = error,
          .notice = Notice{orsel::Tr(kWrongPasswordText), NoticeKind::kError},
          .pauseAfterNotice = std::chrono::milliseconds(1000)};
}

// Each case queues the drive's answers, runs one authentication, and compares the outcome, the
// closing decision and the exact order of library calls.
TEST(AuthenticateTest, Outcomes) {
  // The first two differ only in the sense key, 0x05 or 0x02, and both count as a wrong password.
  // The third keeps key 0x05 but ends in 0x41, which makes it an ordinary failure.
  const ErrorInfo wrong = ErrorInfo::FromSense(0x05, 0x74, 0x40);
  const ErrorInfo wrongNotReady = ErrorInfo::FromSense(0x02, 0x74, 0x40);
  const ErrorInfo otherQualifier = ErrorInfo::FromSense(0x05, 0x74, 0x41);
  ErrorInfo wrongWithCode = wrong;
  // The sense bytes still match a wrong password; the error number 5 alone turns this into another
  // kind of failure.
  wrongWithCode.SetErrorCode(5);
  // Unlike every other record here, so the outcome shows whether the second read was used.
  const ErrorInfo readAgain = ErrorInfo::FromSense(0x0B, 0x47, 0x03);
  struct Case {
    std::string name;
    Reply authentication;
    // Replies for the calls that follow Authenticate, queued in this order.
    std::vector<std::pair<Op, Reply>> script;
    // Every failing case lists GetErrorInfo straight after Authenticate, because the device link
    // fetches the error record of a failed call itself. A case that reads the record again
    // therefore lists it twice.
    std::vector<std::string> calls;
    SequenceOutcome outcome;
    drive_ui::Closing closing;
  };
  // Between them the cases reach each return in Authenticate. Where two GetErrorInfo replies are
  // scripted, the first answers the read that follows the failed Authenticate and the second the
  // one made after the status read.
  const std::vector<Case> cases = {
      {.name = "accepted",
       .authentication = Succeed(),
       .script = {},
       .calls = {"Authenticate"},
       .outcome = orsel::Completed(Notice{orsel::Tr(kAuthenticatedText), NoticeKind::kInformation}),
       .closing = drive_ui::Closing::kCloses},
      {.name = "wrong password",
       .authentication = Fail(wrong),
       .script = {},
       .calls = {"Authenticate", "GetErrorInfo"},
       .outcome = WrongPassword(wrong),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "wrong password while not ready",
       .authentication = Fail(wrongNotReady),
       .script = {},
       .calls = {"Authenticate", "GetErrorInfo"},
       .outcome = WrongPassword(wrongNotReady),
       .closing = drive_ui::Closing::kStaysOpen},
      {.name = "lost drive",
       .authentication = Fail(otherQualifier),
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(0xFD))}},
       .calls = {"Authenticate", "GetErrorInfo", "GetDeviceStatus"},
       .outcome = {.ending = orsel::Ending::kDriveLost,
                   .failedCall = Operation::kAuthenticate,
                   .error = otherQualifier,
                   .notice = Notice{orsel::Tr(orsel::kDriveLostText), NoticeKind::kError}},
       .closing = drive_ui::Closing::kCloses},
      {.name = "an error number is never a wrong password: the record read again is shown",
       .authentication = Fail(wrongWithCode),
       .script = {{Op::kGetDeviceStatus, Succeed(StatusOf(3))},
                  {Op::kGetErrorInfo, Succeed()},
                  {Op::kGetErrorInfo, orsel::testing::ErrorReadGiving(readAgain)}},
       .calls = {"Authenticate", "GetErrorInfo", "GetDeviceStatus", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kAuthenticate, wrongWithCode, readAgain),
       .closing = drive_ui::Closing::kCloses},
      {.name = "status read fails: its own error is shown",
       .authentication = Fail(otherQualifier),
       .script = {{Op::kGetDeviceStatus, Fail(ErrorInfo::FromCode(31))}},
       .calls = {"Authenticate", "GetErrorInfo", "GetDeviceStatus", "GetErrorInfo"},
       .outcome = FailedWith(Operation::kGetDeviceStatus, ErrorInfo::FromCode(31)),
       .closing = drive_ui::Closing::kCloses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that Calls()[0] below is this case's own Authenticate.
    orsel::fake::ScopedFake fake;
    orsel::fake::Queue(Op::kAuthenticate, c.authentication);
    for (const auto& [op, reply] : c.script) orsel::fake::Queue(op, reply);
    // The last character lies outside ASCII, so the key check covers more than plain Latin text.
    const orsel::SecretText password(u"Pa55\u3042");
    const SequenceOutcome outcome =
        Authenticate(orsel::DeviceLink(orsel::testing::kSequenceHandle), password);
    EXPECT_EQ(outcome, c.outcome);
    // Judged from the outcome just returned, so the two functions are tested together as the
    // dialog uses them.
    EXPECT_EQ(ClosingAfterAuthentication(outcome), c.closing);
    EXPECT_EQ(Ops(), c.calls);
    // A reply left over would mean that an expected read never took place.
    EXPECT_EQ(orsel::fake::UnusedReplyCount(), 0u);
    // An assertion, not an expectation: indexing an empty list below would be undefined behaviour,
    // so the test stops here instead.
    ASSERT_FALSE(orsel::fake::Calls().empty());
    EXPECT_EQ(orsel::fake::Calls()[0].args, (std::vector<uint32_t>{7, 0}));
    // The key sent must be that of the password above, and this is checked for failing answers as
    // well as for the accepted one.
    EXPECT_EQ(orsel::fake::Calls()[0].inputs.at(0), orsel::KeyBytes(u"Pa55\u3042"));
  }
}

}  // namespace
}  // namespace auth

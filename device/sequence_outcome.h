// How a drive sequence (setting up, changing, resetting, setting the clock,
// authenticating) ends, as a value: which call failed and with what error
// record, the text the user is to see with its kind, and the pause before the
// next attempt. The sequences make their calls and read their error records
// themselves, so nothing of a front end ever comes between a failed call and
// its error record; the dialogs turn an outcome into a message box, a
// terminal front end into a message and an exit status.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "device/error_info.h"

namespace orsel {

// The operations a sequence can fail in.
enum class Operation {
  kGetDeviceStatus,
  kSetCurrentTime,
  kSetAreaInfos,
  kResetAreaInfos,
  kSetEncryptionInfo,
  kClearEncryptionInfo,
  kSetAuthInfoL1,
  kChangeAuthInfoL1,
  kAuthenticate,
  kLogout,
  kSetErasePeriod,
  kSetIdleLockPeriod,
};

// The icon a box shows with the text.
enum class NoticeKind { kInformation, kWarning, kError };

// A text for the user (UTF-8, shown as it stands) and its kind.
struct Notice {
  std::string text{};
  NoticeKind kind = NoticeKind::kWarning;

  bool operator==(const Notice&) const = default;
};

// The user's answer to a Yes/No question, or that there was no one to ask
// (a terminal program without a terminal).
enum class Answer { kYes, kNo, kCannotAsk };

// A Yes/No question the front end puts to the user before or between steps.
using AskUser = std::function<Answer(const Notice& question)>;

enum class Ending {
  kDone,           // every step ran
  kDeclined,       // the user answered No; nothing was called
  kUnanswered,     // the question could not be put; nothing was called
  kRefused,        // the drive's state forbids it (or there is nothing to send); nothing was written
  kWrongPassword,  // the drive refused the password
  kDriveLost,      // the drive has lost its key
  kFailed,         // a call failed: the notice is its device error text
};

struct SequenceOutcome {
  Ending ending = Ending::kDone;
  std::optional<Operation> failedCall{};
  // The error record read at once after the failed call. The device error
  // text may show a record read later, as the sequence's rule says.
  std::optional<ErrorInfo> error{};
  std::optional<Notice> notice{};  // none: nothing is shown
  // How long the next attempt is held back, counted once the notice is gone.
  std::chrono::milliseconds pauseAfterNotice{0};

  bool operator==(const SequenceOutcome&) const = default;
};

// The common endings.
SequenceOutcome Completed(std::optional<Notice> notice = std::nullopt);
SequenceOutcome Declined();
SequenceOutcome Unanswered();
SequenceOutcome Refused(std::optional<Notice> notice);
// `call` failed with `error`; the user is shown `shown` as a device error.
SequenceOutcome Failed(Operation call, const ErrorInfo& error, const ErrorInfo& shown);
inline SequenceOutcome Failed(Operation call, const ErrorInfo& error) {
  return Failed(call, error, error);
}

}  // namespace orsel

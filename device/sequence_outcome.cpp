#include "device/sequence_outcome.h"

#include "device/device_error.h"

namespace orsel {

SequenceOutcome Completed(bool closes, std::optional<Notice> notice) {
  return {.ending = Ending::kDone, .notice = std::move(notice), .closes = closes};
}

SequenceOutcome Declined() {
  return {.ending = Ending::kDeclined};
}

SequenceOutcome Refused(std::optional<Notice> notice, bool closes) {
  return {.ending = Ending::kRefused, .notice = std::move(notice), .closes = closes};
}

SequenceOutcome Failed(Operation call, const ErrorInfo& error, const ErrorInfo& shown, bool closes) {
  return {.ending = Ending::kFailed,
          .failedCall = call,
          .error = error,
          .notice = Notice{DeviceErrorText(shown), NoticeKind::kError},
          .closes = closes};
}

}  // namespace orsel

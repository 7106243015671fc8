#include "device/sequence_outcome.h"

#include "device/device_error.h"

namespace orsel {

SequenceOutcome Completed(Closing closing, std::optional<Notice> notice) {
  return {.ending = Ending::kDone, .notice = std::move(notice), .closing = closing};
}

SequenceOutcome Declined() {
  return {.ending = Ending::kDeclined};
}

SequenceOutcome Unanswered() {
  return {.ending = Ending::kUnanswered};
}

SequenceOutcome Refused(std::optional<Notice> notice, Closing closing) {
  return {.ending = Ending::kRefused, .notice = std::move(notice), .closing = closing};
}

SequenceOutcome Failed(Operation call, const ErrorInfo& error, const ErrorInfo& shown, Closing closing) {
  return {.ending = Ending::kFailed,
          .failedCall = call,
          .error = error,
          .notice = Notice{DeviceErrorText(shown), NoticeKind::kError},
          .closing = closing};
}

}  // namespace orsel

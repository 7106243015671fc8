/*
 * Builds the outcomes with designated initialisers: each ending sets just the fields it needs, and
 * the rest keep their defaults of no failed call, no error, no notice and no pause.
 */
#include "device/sequence_outcome.h"

#include "device/device_error.h"

namespace orsel {

SequenceOutcome Completed(std::optional<Notice> notice) {
  return {.ending = Ending::kDone, .notice = std::move(notice)};
}

SequenceOutcome Declined() {
  return {.ending = Ending::kDeclined};
}

SequenceOutcome Unanswered() {
  return {.ending = Ending::kUnanswered};
}

SequenceOutcome Refused(std::optional<Notice> notice) {
  return {.ending = Ending::kRefused, .notice = std::move(notice)};
}

// `shown` is not kept as a record; it survives as the notice's text.
SequenceOutcome Failed(Operation call, const ErrorInfo& error, const ErrorInfo& shown) {
  return {.ending = Ending::kFailed,
          .failedCall = call,
          .error = error,
          .notice = Notice{DeviceErrorText(shown), NoticeKind::kError}};
}

}  // namespace orsel

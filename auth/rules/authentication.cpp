#include "auth/rules/authentication.h"

#include "device/auth_key.h"
#include "device/device_status.h"

namespace auth {

using orsel::Ending;
using orsel::Notice;
using orsel::NoticeKind;
using orsel::Operation;

orsel::SequenceOutcome Authenticate(const orsel::DeviceLink& device, const orsel::SecretText& password) {
  const orsel::Outcome authenticated = [&] {
    // The key wipes itself as soon as the drive has seen it.
    const orsel::AuthKey key = orsel::DeriveAuthKey(password.View());
    return device.Authenticate(key);
  }();
  if (authenticated) return orsel::Completed(Notice{orsel::Tr(kAuthenticatedText), NoticeKind::kInformation});
  const orsel::ErrorInfo& error = authenticated.Error();
  if (error.IsWrongPasswordAtAuthentication()) {
    return {.ending = Ending::kWrongPassword,
            .failedCall = Operation::kAuthenticate,
            .error = error,
            .notice = Notice{orsel::Tr(kWrongPasswordText), NoticeKind::kError},
            .pauseAfterNotice = kWrongPasswordPause};
  }
  // Only a fresh status tells a lost drive from any other failure.
  const orsel::Result<orsel::DeviceStatus> status = device.ReadDeviceStatus();
  if (!status) return orsel::Failed(Operation::kGetDeviceStatus, status.Error());
  if (status->LockState() == orsel::LockState::kLost) {
    return {.ending = Ending::kDriveLost,
            .failedCall = Operation::kAuthenticate,
            .error = error,
            .notice = Notice{orsel::Tr(orsel::kDriveLostText), NoticeKind::kError}};
  }
  // Read again now: the record still describes the failed authentication.
  return orsel::Failed(Operation::kAuthenticate, error, device.ReadErrorInfo());
}

drive_ui::Closing ClosingAfterAuthentication(const orsel::SequenceOutcome& outcome) {
  return outcome.ending == Ending::kWrongPassword ? drive_ui::Closing::kStaysOpen
                                                  : drive_ui::Closing::kCloses;
}

}  // namespace auth

/*
 * Each step leaves early with its own outcome, so a result holds only what was reached: first the
 * index, then the handle, then either the status or the error record. The two text functions turn
 * that outcome into what the user reads: fixed texts come from the outcome alone, while a failed
 * status read gets its text from the error record kept in the result.
 */
#include "device/drive_discovery.h"

#include "device/device_error.h"
#include "device/device_link.h"
#include "text/translation.h"

namespace orsel {

DiscoveryResult DiscoverDrive(std::optional<uint32_t> index) {
  DiscoveryResult result;
  const uint32_t deviceCount = ORSEL_SearchDevices();
  // A chosen index is judged before an empty count is, so index 0 with no drive attached answers
  // kNoSuchDrive, not kNoDrive. With two drives attached, index 1 goes on and index 2 is refused.
  if (index) {
    result.index = *index;
    if (*index >= deviceCount) {
      result.outcome = DiscoveryOutcome::kNoSuchDrive;
      return result;
    }
  } else if (deviceCount == 0) {
    result.outcome = DiscoveryOutcome::kNoDrive;
    return result;
  } else if (deviceCount > 1) {
    result.outcome = DiscoveryOutcome::kMoreThanOneDrive;
    return result;
  }
  // Without a chosen index this is still the default 0, the one valid place in a listing of one.
  result.handle = ORSEL_GetDeviceHandle(result.index);
  if (result.handle == 0) {
    result.outcome = DiscoveryOutcome::kNoHandle;
    return result;
  }
  const Result<DeviceStatus> status = DeviceLink(result.handle).ReadDeviceStatus();
  if (!status) {
    result.outcome = DiscoveryOutcome::kStatusReadFailed;
    result.error = status.Error();
    return result;
  }
  result.outcome = DiscoveryOutcome::kFound;
  result.status = *status;
  return result;
}

SourceText DiscoveryMessage(DiscoveryOutcome outcome) {
  switch (outcome) {
    case DiscoveryOutcome::kNoDrive:
      return TR_NOOP("Orselドライブが見つかりません。");
    case DiscoveryOutcome::kMoreThanOneDrive:
      return TR_NOOP("Orselドライブを１台のみ接続して下さい。");
    case DiscoveryOutcome::kNoHandle:
      return TR_NOOP("Orselのデバイスハンドルが取得できませんでした。");
    case DiscoveryOutcome::kNoSuchDrive:
      return kNoSuchDriveText;
    case DiscoveryOutcome::kFound:
    case DiscoveryOutcome::kStatusReadFailed:
      break;
  }
  return "";
}

std::optional<Notice> DiscoveryNotice(const DiscoveryResult& found) {
  switch (found.outcome) {
    case DiscoveryOutcome::kFound:
      return std::nullopt;
    case DiscoveryOutcome::kStatusReadFailed:
      return Notice{DeviceErrorText(found.error), NoticeKind::kError};
    case DiscoveryOutcome::kNoSuchDrive:
      return Notice{Tr(DiscoveryMessage(found.outcome)) + ": " + std::to_string(found.index),
                    NoticeKind::kWarning};
    case DiscoveryOutcome::kNoDrive:
    case DiscoveryOutcome::kMoreThanOneDrive:
    case DiscoveryOutcome::kNoHandle:
      break;
  }
  return Notice{Tr(DiscoveryMessage(found.outcome)), NoticeKind::kWarning};
}

}  // namespace orsel

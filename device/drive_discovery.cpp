#include "device/drive_discovery.h"

namespace orsel {

DiscoveryResult DiscoverDrive() {
  DiscoveryResult result;
  result.deviceCount = ORSEL_SearchDevices();
  if (result.deviceCount == 0) {
    result.outcome = DiscoveryOutcome::kNoDrive;
    return result;
  }
  if (result.deviceCount > 1) {
    result.outcome = DiscoveryOutcome::kMoreThanOneDrive;
    return result;
  }
  result.handle = ORSEL_GetDeviceHandle(0);
  if (result.handle == 0) {
    result.outcome = DiscoveryOutcome::kNoHandle;
    return result;
  }
  if (ORSEL_GetDeviceStatus(result.handle, result.status.data(), DeviceStatus::kSize) == 0) {
    result.outcome = DiscoveryOutcome::kStatusReadFailed;
    return result;
  }
  result.outcome = DiscoveryOutcome::kFound;
  return result;
}

const char* DiscoveryMessage(DiscoveryOutcome outcome) {
  switch (outcome) {
    case DiscoveryOutcome::kNoDrive:
      return "Orselドライブが見つかりません。";
    case DiscoveryOutcome::kMoreThanOneDrive:
      return "Orselドライブを１台のみ接続して下さい。";
    case DiscoveryOutcome::kNoHandle:
      return "Orselのデバイスハンドルが取得できませんでした。";
    case DiscoveryOutcome::kFound:
    case DiscoveryOutcome::kStatusReadFailed:
      break;
  }
  return "";
}

}  // namespace orsel

#include "device/device_error.h"

#include <cstdio>

#include "text/translation.h"

namespace orsel {

ErrorInfo ReadErrorInfo(ORSEL_HANDLE handle) {
  ErrorInfo error;
  ORSEL_GetErrorInfo(handle, error.data());
  return error;
}

std::string DeviceErrorText(const ErrorInfo& error) {
  char detail[32];
  if (error.ErrorCode() != 0) {
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
    std::snprintf(detail, sizeof detail, "ERROR: %u", error.ErrorCode());
  } else {
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
    std::snprintf(detail, sizeof detail, "SENSE: %02X-%02X-%02X", unsigned{error.SenseKey()},
                  unsigned{error.Asc()}, unsigned{error.Ascq()});
  }
  return Tr("SCSIコマンドのエラーが発生しました。\n\n") + detail;
}

}  // namespace orsel

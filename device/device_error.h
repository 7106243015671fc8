// The two halves of reporting a failed library operation: reading the error
// record and turning it into the text of the error box.
#pragma once

#include <string>

#include "device/error_info.h"
#include "orselctrl.h"

namespace orsel {

// ORSEL_GetErrorInfo into a fresh, zero-filled record. The call's own result
// means nothing; whatever the library left in the record is what is shown.
ErrorInfo ReadErrorInfo(ORSEL_HANDLE handle);

// UTF-8 text of the device error box: the error number when there is one,
// else the three sense bytes in hexadecimal.
std::string DeviceErrorText(const ErrorInfo& error);

}  // namespace orsel

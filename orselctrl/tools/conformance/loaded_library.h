// The library under test, loaded with dlopen and never linked: the 18
// operations as function pointers typed from the public header.
#pragma once

#include <string>
#include <vector>

#include "orselctrl.h"

namespace orselctrl::conformance {

// The name the programs load the library by.
inline constexpr const char* kDefaultLibrary = "liborselctrl.so.1";

struct Operations {
  decltype(&ORSEL_SearchDevices) searchDevices = nullptr;
  decltype(&ORSEL_GetDeviceHandle) getDeviceHandle = nullptr;
  decltype(&ORSEL_GetDeviceStatus) getDeviceStatus = nullptr;
  decltype(&ORSEL_GetAreaInfos) getAreaInfos = nullptr;
  decltype(&ORSEL_GetTimeStatus) getTimeStatus = nullptr;
  decltype(&ORSEL_GetErrorInfo) getErrorInfo = nullptr;
  decltype(&ORSEL_SetCurrentTime) setCurrentTime = nullptr;
  decltype(&ORSEL_SetAreaInfos) setAreaInfos = nullptr;
  decltype(&ORSEL_ResetAreaInfos) resetAreaInfos = nullptr;
  decltype(&ORSEL_SetEncryptionInfo) setEncryptionInfo = nullptr;
  decltype(&ORSEL_ClearEncryptionInfo) clearEncryptionInfo = nullptr;
  decltype(&ORSEL_SetAuthInfo_L1) setAuthInfoL1 = nullptr;
  decltype(&ORSEL_ChangeAuthInfo_L1) changeAuthInfoL1 = nullptr;
  decltype(&ORSEL_Authenticate) authenticate = nullptr;
  decltype(&ORSEL_Logout) logout = nullptr;
  decltype(&ORSEL_SetErasePeriod) setErasePeriod = nullptr;
  decltype(&ORSEL_SetIdleLockPeriod) setIdleLockPeriod = nullptr;
  decltype(&ORSEL_ReconnectDevice) reconnectDevice = nullptr;
};

class LoadedLibrary {
 public:
  // Loads `name` as dlopen finds it (a path, or a name searched like the
  // programs' own load). Check Loaded() and Error().
  explicit LoadedLibrary(const std::string& name);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }
  // The operations' names that the library does not define, in the header's order.
  const std::vector<std::string>& Missing() const { return missing_; }
  const Operations& Ops() const { return ops_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
  std::vector<std::string> missing_;
  Operations ops_;
};

// The 18 names in the header's order.
const std::vector<std::string>& OperationNames();

}  // namespace orselctrl::conformance

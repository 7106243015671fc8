/*
 * Loads a library at run time and fills a table of typed function pointers from its symbols. The
 * constructor does all the work: it either records why the load failed or looks up the operations
 * one by one, collecting the names it cannot find. A caller asks Loaded() first, then Missing(),
 * and only then calls through Ops(). The pointers are valid only while the LoadedLibrary object
 * lives.
 */
#include "loaded_library.h"

#include <dlfcn.h>

namespace orselctrl::conformance {

namespace {

// The slot's own type decides the cast, so a symbol is called with the signature the public header
// declares for it. The name and the slot must therefore belong together: a mismatched pair would
// still compile when the signatures agree.
template <class Function>
void Find(void* handle, const char* name, Function& slot, std::vector<std::string>& missing) {
  // dlsym answers a data pointer; the C interface makes it a function.
  void* const address = dlsym(handle, name);
  if (address == nullptr) {
    // The slot keeps its null pointer and the search goes on, so one run can name everything that
    // is missing.
    missing.emplace_back(name);
    return;
  }
  slot = reinterpret_cast<Function>(address);
}

}  // namespace

const std::vector<std::string>& OperationNames() {
  static const std::vector<std::string> kNames = {
      "ORSEL_SearchDevices",     "ORSEL_GetDeviceHandle",     "ORSEL_GetDeviceStatus",
      "ORSEL_GetAreaInfos",      "ORSEL_GetTimeStatus",       "ORSEL_GetErrorInfo",
      "ORSEL_SetCurrentTime",    "ORSEL_SetAreaInfos",        "ORSEL_ResetAreaInfos",
      "ORSEL_SetEncryptionInfo", "ORSEL_ClearEncryptionInfo", "ORSEL_SetAuthInfo_L1",
      "ORSEL_ChangeAuthInfo_L1", "ORSEL_Authenticate",        "ORSEL_Logout",
      "ORSEL_SetErasePeriod",    "ORSEL_SetIdleLockPeriod",   "ORSEL_ReconnectDevice"};
  return kNames;
}

LoadedLibrary::LoadedLibrary(const std::string& name) {
  // RTLD_LOCAL: the library's symbols stay its own, as nothing else here
  // may bind to them; RTLD_NOW: an unresolved dependency shows at once.
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  // On this path missing_ stays empty although no operation was found, so an empty Missing() says
  // nothing until Loaded() is true.
  if (handle_ == nullptr) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the tool has one thread
    const char* const reason = dlerror();
    // dlerror may answer null, from which a string must not be built. Its text is copied because a
    // later dl call can overwrite it.
    error_ = reason != nullptr ? reason : "dlopen failed";
    return;
  }
  // The order of these lookups is the order Missing() reports, so it follows OperationNames().
  Find(handle_, "ORSEL_SearchDevices", ops_.searchDevices, missing_);
  Find(handle_, "ORSEL_GetDeviceHandle", ops_.getDeviceHandle, missing_);
  Find(handle_, "ORSEL_GetDeviceStatus", ops_.getDeviceStatus, missing_);
  Find(handle_, "ORSEL_GetAreaInfos", ops_.getAreaInfos, missing_);
  Find(handle_, "ORSEL_GetTimeStatus", ops_.getTimeStatus, missing_);
  Find(handle_, "ORSEL_GetErrorInfo", ops_.getErrorInfo, missing_);
  Find(handle_, "ORSEL_SetCurrentTime", ops_.setCurrentTime, missing_);
  Find(handle_, "ORSEL_SetAreaInfos", ops_.setAreaInfos, missing_);
  Find(handle_, "ORSEL_ResetAreaInfos", ops_.resetAreaInfos, missing_);
  Find(handle_, "ORSEL_SetEncryptionInfo", ops_.setEncryptionInfo, missing_);
  Find(handle_, "ORSEL_ClearEncryptionInfo", ops_.clearEncryptionInfo, missing_);
  Find(handle_, "ORSEL_SetAuthInfo_L1", ops_.setAuthInfoL1, missing_);
  Find(handle_, "ORSEL_ChangeAuthInfo_L1", ops_.changeAuthInfoL1, missing_);
  Find(handle_, "ORSEL_Authenticate", ops_.authenticate, missing_);
  Find(handle_, "ORSEL_Logout", ops_.logout, missing_);
  Find(handle_, "ORSEL_SetErasePeriod", ops_.setErasePeriod, missing_);
  Find(handle_, "ORSEL_SetIdleLockPeriod", ops_.setIdleLockPeriod, missing_);
  Find(handle_, "ORSEL_ReconnectDevice", ops_.reconnectDevice, missing_);
}

LoadedLibrary::~LoadedLibrary() {
  // Unloading may unmap the code that ops_ points to; a copy of the table must not be used after
  // this.
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace orselctrl::conformance

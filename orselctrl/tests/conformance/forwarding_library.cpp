// A library that forwards the 18 operations to ours and breaks one promise,
// named by ORSEL_FAULT; "faithful" breaks none. orselctrl-conformance must
// fail each with the test point of that promise.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "orselctrl.h"

namespace {

// Passes each exported call on to the real library and, for the one fault compiled in as
// ORSEL_FAULT, alters the arguments, the answer or the buffer on the way. FORWARD finds the real
// function through Real, which loads the library named by ORSEL_FORWARD_TO. Some faults depend on
// earlier calls, so the handles given out, the last key set and the last failures are kept in
// globals that the functions share.
constexpr std::string_view kFault = ORSEL_FAULT;

// The library is loaded once, at the first call, and stays loaded. RTLD_LOCAL keeps its symbols
// out of the global scope, since both libraries export the same names. A missing library or symbol
// aborts here with its name, before a null pointer could be called.
void* Real(const char* name) {
  static void* const kLibrary = dlopen(ORSEL_FORWARD_TO, RTLD_NOW | RTLD_LOCAL);
  void* const symbol = kLibrary != nullptr ? dlsym(kLibrary, name) : nullptr;
  if (symbol == nullptr) {
    std::fprintf(stderr, "forwarding library: no %s in %s\n", name, ORSEL_FORWARD_TO);
    std::abort();
  }
  return symbol;
}

// One name gives both the type, from the declaration in orselctrl.h, and the string looked up, so
// the two cannot drift apart.
#define FORWARD(name) reinterpret_cast<decltype(&name)>(Real(#name))

// The nonzero handles the real library has answered; bad-handle-accepted tells a bad handle by its
// absence here.
std::set<ORSEL_HANDLE>& Given() {
  static std::set<ORSEL_HANDLE> handles;
  return handles;
}
// The key last given to ORSEL_SetAuthInfo_L1, or to a change that succeeded. any-key-accepted and
// failures-not-counted unlock the drive with it.
uint8_t rememberedKey[32];
// Whether the latest ORSEL_GetDeviceStatus failed; a successful read clears it.
bool failedSinceStatus = false;
bool lastAuthenticateFailed = false;
unsigned searches = 0;
unsigned statusReads = 0;

}  // namespace

extern "C" {

uint32_t ORSEL_SearchDevices(void) {
  const uint32_t count = FORWARD(ORSEL_SearchDevices)();
  // With one drive the answers run 1, 2, 1, 2. The counter moves only under this fault, because &&
  // stops at the name.
  if (kFault == "unstable-search" && ++searches % 2 == 0) return count + 1;
  return count;
}

ORSEL_HANDLE ORSEL_GetDeviceHandle(uint32_t index) {
  const ORSEL_HANDLE h = FORWARD(ORSEL_GetDeviceHandle)(kFault == "one-handle" ? 0 : index);
  // Handle 0 means no such drive; the first drive's handle is given in its place.
  if (kFault == "handle-past-end" && h == 0) return FORWARD(ORSEL_GetDeviceHandle)(0);
  if (h != 0) Given().insert(h);
  return h;
}

int32_t ORSEL_GetDeviceStatus(ORSEL_HANDLE h, uint8_t* status, uint32_t size) {
  // Swaps an unknown handle for the lowest one given out, so the real call succeeds. Before any
  // handle was given there is nothing to swap in.
  if (kFault == "bad-handle-accepted" && !Given().contains(h) && !Given().empty()) h = *Given().begin();
  const int32_t result = FORWARD(ORSEL_GetDeviceStatus)(h, status, size);
  failedSinceStatus = result == 0;
  if (result == 0) return result;
  // The first byte after the length given, so the caller's buffer must be larger than the size it
  // passes.
  if (kFault == "status-past-end") status[size] = 0;
  if (kFault == "changing-status" && ++statusReads % 2 == 0) status[33] ^= 0x40;
  return result;
}

int32_t ORSEL_GetAreaInfos(ORSEL_HANDLE h, uint8_t* table, uint32_t size) {
  if (kFault == "short-area-length-accepted" && size < 512) return 1;
  const int32_t result = FORWARD(ORSEL_GetAreaInfos)(h, table, size);
  if (kFault == "overlapping-areas" && result != 0) {
    // Two areas of half the drive each, the second starting at a quarter.
    uint64_t total = 0;
    for (int i = 4; i < 12; ++i) total = (total << 8) | table[i];
    // For 1000 sectors the areas are 0 to 499 and 250 to 749, which share 250 to 499.
    const uint64_t starts[2] = {0, total / 4};
    table[0] = 0;
    // 10 header bytes after the length field plus two entries of 20.
    table[1] = 50;
    for (int e = 0; e < 2; ++e) {
      uint8_t* entry = table + 12 + 20 * e;
      std::memset(entry, 0, 20);
      entry[0] = e == 0 ? 0x00 : 0x40;
      for (int i = 0; i < 8; ++i) {
        entry[4 + i] = static_cast<uint8_t>(starts[e] >> (56 - 8 * i));
        entry[12 + i] = static_cast<uint8_t>((total / 2) >> (56 - 8 * i));
      }
    }
  }
  return result;
}

int32_t ORSEL_GetTimeStatus(ORSEL_HANDLE h, uint8_t* record, uint32_t size, uint32_t reserved) {
  if (kFault != "time-half-filled" || size < 28)
    return FORWARD(ORSEL_GetTimeStatus)(h, record, size, reserved);
  // The real library fills a local buffer, so bytes 18 to 27 of the caller's record stay
  // untouched. Sizes below 28 took the plain path above, which leaves the answer to the real
  // library.
  uint8_t full[28];
  const int32_t result = FORWARD(ORSEL_GetTimeStatus)(h, full, sizeof full, reserved);
  // The counters and the period are left as the buffer held them.
  if (result != 0) std::memcpy(record, full, 18);
  return result;
}

int32_t ORSEL_GetErrorInfo(ORSEL_HANDLE h, uint8_t* error) {
  if (kFault == "empty-error-record" || (kFault == "error-record-forgotten" && !failedSinceStatus)) {
    std::memset(error, 0, 8);
    return 1;
  }
  const int32_t result = FORWARD(ORSEL_GetErrorInfo)(h, error);
  // Stays in force until an ORSEL_Authenticate succeeds, whatever other calls come between.
  if (kFault == "wrong-sense" && lastAuthenticateFailed) error[6] = 0x41;
  return result;
}

int32_t ORSEL_SetCurrentTime(ORSEL_HANDLE h, const uint8_t* clock, uint32_t size) {
  if (kFault == "clock-not-kept") return 1;
  return FORWARD(ORSEL_SetCurrentTime)(h, clock, size);
}

int32_t ORSEL_SetAreaInfos(ORSEL_HANDLE h, const uint8_t* entries, uint32_t size, uint32_t reserved) {
  return FORWARD(ORSEL_SetAreaInfos)(h, entries, size, reserved);
}

int32_t ORSEL_ResetAreaInfos(ORSEL_HANDLE h, uint32_t a, uint32_t b) {
  if (kFault == "reset-ignored") return 1;
  return FORWARD(ORSEL_ResetAreaInfos)(h, a, b);
}

int32_t ORSEL_SetEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b, uint32_t c) {
  return FORWARD(ORSEL_SetEncryptionInfo)(h, a, b, c);
}

int32_t ORSEL_ClearEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b) {
  return FORWARD(ORSEL_ClearEncryptionInfo)(h, a, b);
}

int32_t ORSEL_SetAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* key, uint32_t a, uint32_t b, uint32_t retryLimit,
                             uint32_t c, uint32_t d, uint32_t e) {
  std::memcpy(rememberedKey, key, sizeof rememberedKey);
  return FORWARD(ORSEL_SetAuthInfo_L1)(h, key, a, b, retryLimit, c, d, e);
}

int32_t ORSEL_ChangeAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* newKey, const uint8_t* currentKey, uint32_t a,
                                uint32_t b, uint32_t retryLimit, uint32_t c, uint32_t d, uint32_t e) {
  if (kFault == "password-not-changed") return 1;
  const int32_t result = FORWARD(ORSEL_ChangeAuthInfo_L1)(h, newKey, currentKey, a, b, retryLimit, c, d, e);
  // A refused change leaves the old key valid, so the old one must stay remembered.
  if (result != 0) std::memcpy(rememberedKey, newKey, sizeof rememberedKey);
  return result;
}

int32_t ORSEL_Authenticate(ORSEL_HANDLE h, uint32_t a, const uint8_t* key) {
  const int32_t result =
      FORWARD(ORSEL_Authenticate)(h, a, kFault == "any-key-accepted" ? rememberedKey : key);
  // Taken before the extra calls below, which go straight to the real library and leave this flag
  // alone.
  lastAuthenticateFailed = result == 0;
  if (kFault == "failures-not-counted" && result == 0) {
    // The count wiped behind the caller's back: the right key, then locked again.
    FORWARD(ORSEL_Authenticate)(h, a, rememberedKey);
    FORWARD(ORSEL_ReconnectDevice)(h);
  }
  return result;
}

#ifndef ORSEL_FAULT_LEAVES_OUT_LOGOUT
// Left out of the build when ORSEL_FAULT_LEAVES_OUT_LOGOUT is defined, so that looking up the
// symbol fails.
int32_t ORSEL_Logout(ORSEL_HANDLE h) {
  return FORWARD(ORSEL_Logout)(h);
}
#endif

int32_t ORSEL_SetErasePeriod(ORSEL_HANDLE h, uint32_t seconds) {
  // Integer division drops the part below a full hour: 60 s become 0, and 7199 s become 3600.
  if (kFault == "rounded-period") seconds = seconds / 3600 * 3600;
  return FORWARD(ORSEL_SetErasePeriod)(h, seconds);
}

int32_t ORSEL_SetIdleLockPeriod(ORSEL_HANDLE h, uint32_t seconds) {
  return FORWARD(ORSEL_SetIdleLockPeriod)(h, seconds);
}

int32_t ORSEL_ReconnectDevice(ORSEL_HANDLE h) {
  if (kFault == "lock-ignored") return 1;
  return FORWARD(ORSEL_ReconnectDevice)(h);
}

}  // extern "C"

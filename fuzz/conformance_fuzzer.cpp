// orselctrl-conformance against a library made of the fuzz input: every
// result, handle and record byte comes from it. The checks must neither
// crash nor read or write outside a record, and must keep the plan they
// announced, whatever a library answers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "checks.h"
#include "fuzz_check.h"

namespace {

const uint8_t* input = nullptr;
std::size_t left = 0;

uint8_t Next() {
  if (left == 0) return 0;
  --left;
  return *input++;
}
uint32_t Next32() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | Next();
  return value;
}
// A result: mostly success, so the checks go deep.
int32_t Result() {
  return Next() % 4 == 0 ? 0 : 1;
}
// Fills what the caller said it may take, never more: the checks' own
// bounds are under test, not the fuzzer's.
int32_t Fill(uint8_t* buffer, uint32_t size) {
  const int32_t result = Result();
  for (uint32_t i = 0; i < size && i < 1024; ++i) buffer[i] = Next();
  return result;
}

uint32_t SearchDevices() {
  return Next() % 4;
}
ORSEL_HANDLE GetDeviceHandle(uint32_t) {
  return Next() % 8;
}
int32_t GetStatus(ORSEL_HANDLE, uint8_t* b, uint32_t n) {
  return Fill(b, n);
}
int32_t GetTime(ORSEL_HANDLE, uint8_t* b, uint32_t n, uint32_t) {
  return Fill(b, n);
}
int32_t GetError(ORSEL_HANDLE, uint8_t* b) {
  return Fill(b, 8);
}
int32_t SetClock(ORSEL_HANDLE, const uint8_t*, uint32_t) {
  return Result();
}
int32_t SetAreas(ORSEL_HANDLE, const uint8_t*, uint32_t, uint32_t) {
  return Result();
}
int32_t Two(ORSEL_HANDLE, uint32_t, uint32_t) {
  return Result();
}
int32_t Three(ORSEL_HANDLE, uint32_t, uint32_t, uint32_t) {
  return Result();
}
int32_t SetAuth(ORSEL_HANDLE, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  return Result();
}
int32_t ChangeAuth(ORSEL_HANDLE, const uint8_t*, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t) {
  return Result();
}
int32_t Authenticate(ORSEL_HANDLE, uint32_t, const uint8_t*) {
  return Result();
}
int32_t One(ORSEL_HANDLE) {
  return Result();
}
int32_t Period(ORSEL_HANDLE, uint32_t) {
  return Result();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace orselctrl::conformance;
  input = data;
  left = size;
  Operations ops;
  ops.searchDevices = SearchDevices;
  ops.getDeviceHandle = GetDeviceHandle;
  ops.getDeviceStatus = GetStatus;
  ops.getAreaInfos = GetStatus;
  ops.getTimeStatus = GetTime;
  ops.getErrorInfo = GetError;
  ops.setCurrentTime = SetClock;
  ops.setAreaInfos = SetAreas;
  ops.resetAreaInfos = Two;
  ops.setEncryptionInfo = Three;
  ops.clearEncryptionInfo = Two;
  ops.setAuthInfoL1 = SetAuth;
  ops.changeAuthInfoL1 = ChangeAuth;
  ops.authenticate = Authenticate;
  ops.logout = One;
  ops.setErasePeriod = Period;
  ops.setIdleLockPeriod = Period;
  ops.reconnectDevice = One;

  const bool write = Next() % 2 == 1;
  std::ostringstream out;
  TapReport tap(out);
  const ReadOutcome read = RunReadChecks(ops, tap, 0);
  if (!read.couldNotRun.empty()) return 0;
  if (write) RunWriteChecks(ops, tap, read.handle);
  orsel::fuzz::Expect(tap.Reported() == kReadPoints + (write ? kWritePoints : 0),
                      "as many test points as the plan announces");
  return 0;
}

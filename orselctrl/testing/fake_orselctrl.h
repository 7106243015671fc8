// Scripted stand-in for the device-control library, for tests.
//
// Linking orselctrl_fake in place of the real library defines the same
// ORSEL_ functions. Each call is recorded and answered from a per-test
// script: a queue of replies per operation, then that operation's default
// reply once the queue is empty.
//
//   orsel::fake::ScopedFake fake;
//   orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Fail(ErrorRecord::FromCode(5)));
//   ... code under test ...
//   EXPECT_THAT(orsel::fake::CallNames(), ElementsAre("ORSEL_SearchDevices", ...));
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace orsel::fake {

// A device record type: bytes at data(), a constant size.
template <class R>
concept DeviceRecord = requires(const R& r) {
  { r.data() } -> std::convertible_to<const uint8_t*>;
  typename std::integral_constant<uint32_t, R::kSize>;
};

template <class R, uint32_t N>
concept DeviceRecordOfSize = DeviceRecord<R> && R::kSize == N;

// The 8 bytes ORSEL_GetErrorInfo fills: a 32-bit error number in the host's
// byte order, then sense key, ASC and ASCQ. The double knows only the bytes;
// a caller's own 8-byte record converts to it.
class ErrorRecord {
 public:
  static constexpr uint32_t kSize = 8;

  ErrorRecord() = default;
  // Implicit, so that scripts are written with the caller's own records.
  template <DeviceRecordOfSize<kSize> Record>
  ErrorRecord(const Record& record) {
    std::copy_n(record.data(), kSize, bytes_.begin());
  }
  static ErrorRecord FromCode(uint32_t errorCode);
  static ErrorRecord FromSense(uint8_t senseKey, uint8_t asc, uint8_t ascq);

  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

enum class Op {
  kSearchDevices,
  kGetDeviceHandle,
  kGetDeviceStatus,
  kGetAreaInfos,
  kGetTimeStatus,
  kGetErrorInfo,
  kSetCurrentTime,
  kSetAreaInfos,
  kResetAreaInfos,
  kSetEncryptionInfo,
  kClearEncryptionInfo,
  kSetAuthInfoL1,
  kChangeAuthInfoL1,
  kAuthenticate,
  kLogout,
  kSetErasePeriod,
  kSetIdleLockPeriod,
  kReconnectDevice,
};

// "ORSEL_GetDeviceStatus" and so on.
const char* OpName(Op op);

struct Reply {
  // Returned as is: the count of the search, the handle of the handle
  // request, nonzero for success elsewhere.
  uint32_t result = 1;
  // Copied into the caller's output buffer, zero-padded or cut to the size
  // the caller passed. Ignored by operations without an output record and
  // by ORSEL_GetErrorInfo, which always copies the current error.
  std::vector<uint8_t> record;
  // false leaves the output buffer exactly as the caller passed it.
  bool writesBuffer = true;
  // Becomes the error that ORSEL_GetErrorInfo reports from this call on,
  // until another reply replaces it.
  std::optional<ErrorRecord> error;
};

// Success; an output record reads as all zeros.
Reply Succeed();
// Success, filling the output record with these bytes.
Reply Succeed(std::vector<uint8_t> record);
template <DeviceRecord Record>
Reply Succeed(const Record& record) {
  return Succeed(std::vector<uint8_t>(record.data(), record.data() + Record::kSize));
}
// Failure (result 0): the output buffer is left untouched and `error`
// becomes the error that ORSEL_GetErrorInfo reports.
Reply Fail(const ErrorRecord& error);
// A search count or a handle.
Reply Returns(uint32_t result);
// Success that writes nothing, e.g. an ORSEL_GetErrorInfo that leaves its
// record as the caller passed it.
Reply LeaveBufferUntouched();

struct Call {
  Op op;
  std::string name;
  // The integer arguments in order, pointers left out: for example
  // {handle, 36} for ORSEL_GetDeviceStatus, {handle, 0, retryLimit...} for
  // ORSEL_SetAuthInfo_L1.
  std::vector<uint32_t> args;
  // Copies of the input buffers in order (keys, area entries, clock record),
  // as many bytes as the library reads from each.
  std::vector<std::vector<uint8_t>> inputs;
};

// Forget every call, queued reply and error; restore the default replies
// (search count 1, handle 1, success with zeroed records elsewhere).
void Reset();

// Answers the next call of `op` with `reply`, after those queued before.
void Queue(Op op, Reply reply);
// Answers calls of `op` once its queue is empty.
void SetDefault(Op op, Reply reply);
// Replies queued but not yet used, over all operations.
std::size_t UnusedReplyCount();

const std::vector<Call>& Calls();
std::vector<std::string> CallNames();
std::vector<Call> CallsTo(Op op);

// Resets the fake on construction and again on destruction, so no script or
// record leaks from one test into the next.
class ScopedFake {
 public:
  ScopedFake() { Reset(); }
  ~ScopedFake() { Reset(); }
  ScopedFake(const ScopedFake&) = delete;
  ScopedFake& operator=(const ScopedFake&) = delete;
};

}  // namespace orsel::fake

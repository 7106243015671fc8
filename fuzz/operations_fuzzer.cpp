// Every operation of the C interface, with arbitrary arguments, on arbitrary
// drive states, through the library's own argument checks, handles and error
// records. The drive lives in memory here (a backend of the fuzzer's own), so
// each call is fast; after each call the reached state must save and reload
// unchanged, buffers must keep what lies beyond their record, and a failure
// must be described by GetErrorInfo.
#include <fuzzer/FuzzedDataProvider.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drive_backend.h"
#include "drive_file_format.h"
#include "error_info_record.h"
#include "fuzz_check.h"
#include "orselctrl.h"
#include "virtual_drive.h"

namespace orsel::vdrive {
namespace {

using Key = std::array<uint8_t, kAuthKeySize>;

// Cheap hashes, so that thousands of authentications fit in a second; the
// drive checks them as it checks its own.
const KeyHashCost kCheapHash{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
// Upper end of the drive's clock: Reset starts it somewhere from 0 to here and Advance stops it
// here, however many steps an input takes.
constexpr int64_t kLatestNow = 253'402'300'799;
// 2^40 seconds, the reach of the stored times on either side of 0. Added to the largest `now`, it
// still stays far below what an int64_t holds.
constexpr int64_t kMaxStoredSeconds = int64_t{1} << 40;
// What a buffer holds before a call unless random bytes replace it; ReadInto looks for it
// afterwards to see which bytes were left alone.
constexpr uint8_t kFill = 0xAB;

// The bytes after the listed letters are 0. ArbitraryState can store the hash of kKeyA, so a call
// with kKeyA can match a drive's key, while kKeyB gives a second key that later calls can repeat.
const Key kKeyA = {'c', 'o', 'r', 'r', 'e', 'c', 't'};
const Key kKeyB = {'o', 't', 'h', 'e', 'r'};
// Filled once by LLVMFuzzerInitialize and only copied afterwards, so no input pays for hashing it
// again.
std::string hashOfKeyA;

// Encodes the state as a drive file, decodes that and compares the whole state, so a field lost or
// altered on the way aborts the run.
void ExpectSavesAndReloads(const DriveState& state) {
  const auto reloaded = DecodeDriveFile(EncodeDriveFile(state));
  fuzz::Expect(bool(reloaded), "a reached state saves");
  fuzz::Expect(reloaded && *reloaded == state, "a reached state reloads unchanged");
}

// Holds the one drive's state and clock between calls; a VirtualDrive is built afresh for each
// Open and Run. Both check the state before they return, also when the operation failed.
class MemoryBackend final : public DriveBackend {
 public:
  // The object outlives each input, so everything the last one changed is replaced here, including
  // a drive that it had taken away.
  void Reset(DriveState state, int64_t now) {
    state_ = std::move(state);
    now_ = now;
    present_ = true;
  }
  // `now_` never exceeds kLatestNow and a step is at most 200,000 seconds, so the sum cannot
  // overflow before it is clamped.
  void Advance(int64_t seconds) { now_ = std::min(now_ + seconds, kLatestNow); }
  void SetPresent(bool present) { present_ = present; }

  std::vector<DriveId> Enumerate() override {
    if (!present_) return {};
    return {DriveId{"memory", "drive"}};
  }
  // Time is caught up first, then a failure scripted for getting the handle is taken; only that
  // failure makes the open fail.
  bool Open(const DriveId&) override {
    VirtualDrive drive(state_, now_, kCheapHash);
    drive.CatchUpWithTime();
    const bool failed = drive.TakeScriptedFailure(Operation::kGetDeviceHandle).has_value();
    ExpectSavesAndReloads(state_);
    return !failed;
  }
  // An absent drive answers ENOENT, not EINVAL, because the main check takes an EINVAL record to
  // mean a bad buffer. Otherwise the order is time, scripted failure, action.
  MaybeError Run(const DriveId&, Operation operation, const DriveAction& action) override {
    if (!present_) return DriveError::Errno(ENOENT);
    VirtualDrive drive(state_, now_, kCheapHash);
    drive.CatchUpWithTime();
    MaybeError error = drive.TakeScriptedFailure(operation);
    // A scripted failure stands in for the action, which then does not run at all.
    if (!error) error = action(drive);
    ExpectSavesAndReloads(state_);
    return error;
  }

 private:
  DriveState state_;
  int64_t now_ = 0;
  bool present_ = true;
};

// One object for both sides: the library reaches it through TheBackend, and the fuzz target resets
// it, moves its clock and removes it.
MemoryBackend memoryBackend;

// Builds a starting state field by field. The order of the draws is the meaning of an input, so
// moving, adding or removing one makes saved inputs describe other states. Once the input runs
// out, each ranged draw gives the low end of its range.
DriveState ArbitraryState(FuzzedDataProvider& in) {
  DriveState state;
  state.totalSectors = in.ConsumeIntegral<uint64_t>();
  // Whatever areas a default state has are dropped, so the table ends up with exactly `areaCount`
  // entries, at least one and at most kMaxEntries.
  state.areas.clear();
  const auto areaCount = in.ConsumeIntegralInRange<std::size_t>(1, AreaTableRecord::kMaxEntries);
  for (std::size_t i = 0; i < areaCount; ++i) {
    std::array<uint8_t, AreaEntryRecord::kSize> bytes{};
    for (auto& byte : bytes) byte = in.ConsumeIntegral<uint8_t>();
    state.areas.push_back(AreaEntryRecord::FromBytes(bytes));
  }
  // The result is dereferenced unchecked, which needs every value from 0 to kLockStateMask to
  // decode. A mask with gaps would need a check here.
  state.lockState = *LockStateFromWire(in.ConsumeIntegralInRange<uint8_t>(0, kLockStateMask));
  state.level2PasswordSet = in.ConsumeBool();
  state.encryption = in.ConsumeBool();
  // Half the states get a key hash that kKeyA matches; the others keep the default.
  if (in.ConsumeBool()) state.keyHash = hashOfKeyA;
  state.retryLimit = in.ConsumeIntegralInRange<uint8_t>(0, 99);
  state.failedAttempts = in.ConsumeIntegral<uint32_t>();
  state.erasePeriodSeconds = in.ConsumeIntegral<uint32_t>();
  state.idleLockPeriodSeconds = in.ConsumeIntegral<uint32_t>();
  state.expired = in.ConsumeBool();
  state.lastAccess = in.ConsumeIntegralInRange<int64_t>(-kMaxStoredSeconds, kMaxStoredSeconds);
  state.clockValid = in.ConsumeBool();
  state.clockOffset = in.ConsumeIntegralInRange<int64_t>(-kMaxStoredSeconds, kMaxStoredSeconds);
  const auto operations = AllOperations();
  // Up to three failures are scripted, each for an operation picked from AllOperations, with its
  // own `remaining` and `after` counts.
  for (auto n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
    ScriptedFailure failure;
    failure.operation = operations[in.ConsumeIntegralInRange<std::size_t>(0, operations.size() - 1)];
    failure.remaining = in.ConsumeIntegralInRange<uint32_t>(1, 3);
    // Any error number but EINVAL, which the checks keep for bad arguments.
    const int code = in.ConsumeIntegralInRange<int>(1, 200);
    // A drawn EINVAL becomes EIO. A sense key starts at 1, so a sense error whose other two bytes
    // are both 0 still passes the check that the record is not blank.
    failure.error = in.ConsumeBool()
                        ? DriveError::Errno(code == EINVAL ? EIO : code)
                        : DriveError::Sense(in.ConsumeIntegralInRange<uint8_t>(1, 0x0F),
                                            in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>());
    failure.after = in.ConsumeIntegralInRange<uint32_t>(0, 3);
    state.scriptedFailures.push_back(failure);
  }
  return state;
}

// A selector argument: mostly the values the operations know, sometimes any.
uint32_t Selector(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 1) : in.ConsumeIntegral<uint32_t>();
}

// A buffer the size the call is told, or none.
std::vector<uint8_t> Buffer(FuzzedDataProvider& in, uint32_t& size, bool& none) {
  // Half the sizes come from a short fixed list, the rest from 0 to 1024. With `none` set, once in
  // 16, the caller passes a null pointer but still tells the library this size.
  size = in.ConsumeBool() ? in.PickValueInArray({7u, 20u, 28u, 36u, 40u, 512u, 600u})
                          : in.ConsumeIntegralInRange<uint32_t>(0, 1024);
  none = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  std::vector<uint8_t> bytes(size, kFill);
  if (in.ConsumeBool()) {
    for (auto& byte : bytes) byte = in.ConsumeIntegral<uint8_t>();
  }
  return bytes;
}

// Each branch is equally likely, and only the last one takes key bytes from the input. An
// exhausted input gives kKeyA.
Key ArbitraryKey(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return kKeyA;
    case 1:
      return kKeyB;
    default: {
      Key key{};
      for (auto& byte : key) byte = in.ConsumeIntegral<uint8_t>();
      return key;
    }
  }
}

// A record read: on success only the record's bytes may change, on failure none.
int32_t ReadInto(FuzzedDataProvider& in, std::size_t recordSize,
                 int32_t (*read)(ORSEL_HANDLE, uint8_t*, uint32_t, uint32_t), ORSEL_HANDLE h,
                 bool checksReserved, bool& badArguments) {
  // Half the time the size is exactly the record's, so reads often get past the size check.
  const uint32_t size =
      in.ConsumeBool() ? static_cast<uint32_t>(recordSize) : in.ConsumeIntegralInRange<uint32_t>(0, 1024);
  const bool none = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  std::vector<uint8_t> buffer(size, kFill);
  const uint32_t reserved = in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint32_t>();
  // A reserved argument that is not 0 is refused first, as the drive would.
  badArguments = (none || size < recordSize) && (!checksReserved || reserved == 0);
  const int32_t done = read(h, none ? nullptr : buffer.data(), size, reserved);
  // The first byte that must still hold the fill. For example, with a 40-byte record and a
  // 600-byte buffer, a successful read must leave bytes 40 to 599 alone, and a failed one bytes 0
  // to 599.
  const std::size_t untouchedFrom = done != 0 ? recordSize : 0;
  fuzz::Expect(done == 0 || (!none && size >= recordSize), "a record is read only into a whole buffer");
  fuzz::Expect(
      std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(std::min(untouchedFrom, buffer.size())),
                  buffer.end(), [](uint8_t b) { return b == kFill; }),
      "nothing written past the record, nothing at all on failure");
  return done;
}

// Gives a call without a reserved argument the signature ReadInto expects. The drawn value is
// dropped, which is why CallOne passes false for `checksReserved`.
int32_t StatusRead(ORSEL_HANDLE h, uint8_t* out, uint32_t size, uint32_t) {
  return ORSEL_GetDeviceStatus(h, out, size);
}
int32_t AreaRead(ORSEL_HANDLE h, uint8_t* out, uint32_t size, uint32_t) {
  return ORSEL_GetAreaInfos(h, out, size);
}

// One call; answers its result, or 1 for the calls that answer no success
// flag. `badArguments`: a missing or short buffer, which the library refuses
// with EINVAL before anything else.
int32_t CallOne(FuzzedDataProvider& in, ORSEL_HANDLE h, bool& badArguments) {
  uint32_t size = 0;
  bool none = false;
  // Both keys and `noKey` are drawn before the switch, so every call uses up input for them, even
  // one that takes no key.
  Key key = ArbitraryKey(in);
  Key other = ArbitraryKey(in);
  const bool noKey = in.ConsumeIntegralInRange<int>(0, 15) == 0;
  // Cases that take no buffer or key leave this false, so a failure of theirs must not be
  // described as EINVAL.
  badArguments = false;
  switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0:
      return ReadInto(in, DeviceStatusRecord::kSize, StatusRead, h, false, badArguments);
    case 1:
      return ReadInto(in, AreaTableRecord::kSize, AreaRead, h, false, badArguments);
    case 2:
      return ReadInto(in, TimeStatusRecord::kSize, ORSEL_GetTimeStatus, h, true, badArguments);
    case 3: {
      auto clock = Buffer(in, size, none);
      badArguments = none || size < ClockRecord::kSize;
      return ORSEL_SetCurrentTime(h, none ? nullptr : clock.data(), size);
    }
    case 4: {
      auto entries = Buffer(in, size, none);
      // A null pointer with size 0 is an empty list and not a bad argument; only a missing buffer
      // said to hold bytes counts. The clock above differs: its null pointer is always bad.
      badArguments = none && size != 0;
      return ORSEL_SetAreaInfos(h, none ? nullptr : entries.data(), size, Selector(in));
    }
    case 5:
      return ORSEL_ResetAreaInfos(h, Selector(in), Selector(in));
    case 6:
      return ORSEL_SetEncryptionInfo(h, Selector(in), Selector(in), Selector(in));
    case 7:
      return ORSEL_ClearEncryptionInfo(h, Selector(in), Selector(in));
    case 8:
      badArguments = noKey;
      return ORSEL_SetAuthInfo_L1(h, noKey ? nullptr : key.data(), Selector(in), Selector(in),
                                  in.ConsumeIntegralInRange<uint32_t>(0, 120), Selector(in), Selector(in),
                                  Selector(in));
    case 9:
      badArguments = noKey;
      // Only the first key is ever withheld; `other` is passed in every call.
      return ORSEL_ChangeAuthInfo_L1(h, noKey ? nullptr : key.data(), other.data(), Selector(in),
                                     Selector(in), in.ConsumeIntegralInRange<uint32_t>(0, 120), Selector(in),
                                     Selector(in), Selector(in));
    case 10:
      badArguments = noKey;
      return ORSEL_Authenticate(h, Selector(in), noKey ? nullptr : key.data());
    case 11:
      return ORSEL_Logout(h);
    case 12:
      return ORSEL_SetErasePeriod(h, in.ConsumeIntegral<uint32_t>());
    case 13:
      return ORSEL_SetIdleLockPeriod(h, in.ConsumeIntegral<uint32_t>());
    case 14:
      return ORSEL_ReconnectDevice(h);
    // Calls nothing in the library: the drive is absent after one draw in eight and present after
    // the others. The answer 1 keeps the main loop from looking for an error record.
    default:
      memoryBackend.SetPresent(in.ConsumeIntegralInRange<int>(0, 7) != 0);
      return 1;
  }
}

}  // namespace

DriveBackend& TheBackend() {
  return memoryBackend;
}

}  // namespace orsel::vdrive

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace orsel::vdrive;
  // sodium_init answers 1 when it has already run, so only a negative result is a failure.
  if (sodium_init() < 0) return 1;
  auto hash = HashAuthKey(kKeyA, kCheapHash);
  if (!hash) return 1;
  hashOfKeyA = std::move(*hash);
  return 0;
}

// Sets up a drive, gets a handle and then makes calls until the input is used up, checking the
// error record after each failure on that handle.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace orsel::vdrive;
  FuzzedDataProvider in(data, size);
  const DriveState initial = ArbitraryState(in);
  ExpectSavesAndReloads(initial);
  memoryBackend.Reset(initial, in.ConsumeIntegralInRange<int64_t>(0, kLatestNow));

  // Reset has just made the drive present, so exactly one must be found whatever its state.
  const uint32_t count = ORSEL_SearchDevices();
  orsel::fuzz::Expect(count == 1, "the one drive is found");
  // May answer 0, for instance when a failure is scripted for it. The loop still runs then, but
  // its checks skip handle 0.
  const ORSEL_HANDLE drive = ORSEL_GetDeviceHandle(in.ConsumeIntegralInRange<uint32_t>(0, 1));
  // The first draw in each pass takes at least one byte, so the loop ends.
  while (in.remaining_bytes() > 0) {
    // One call in eight uses a handle drawn from the input, which may belong to nothing.
    const ORSEL_HANDLE h = in.ConsumeIntegralInRange<int>(0, 7) != 0 ? drive : in.ConsumeIntegral<uint32_t>();
    memoryBackend.Advance(in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int64_t>(0, 200'000));
    // A known failure first, so that a stale record cannot pass for the next one.
    ORSEL_GetDeviceStatus(h, nullptr, DeviceStatusRecord::kSize);
    bool badArguments = false;
    const int32_t done = CallOne(in, h, badArguments);
    // Failures are checked only on the handle the library gave out; a made-up one need not have an
    // error record.
    if (done == 0 && h != 0 && h == drive) {
      std::array<uint8_t, 8> error{};
      orsel::fuzz::Expect(ORSEL_GetErrorInfo(h, error.data()) == 1, "a failure leaves an error record");
      // Checked both ways: a bad buffer or key must give EINVAL, and any other failure must not. A
      // new check that refuses with EINVAL therefore has to be reflected in `badArguments`.
      const bool invalidArgument = error == ErrorInfoRecord(DriveError::Errno(EINVAL)).Bytes();
      orsel::fuzz::Expect(invalidArgument == badArguments, "the error record describes this failure");
      // Only the first seven bytes count; the eighth may hold anything without making the record
      // pass.
      orsel::fuzz::Expect(std::any_of(error.begin(), error.begin() + 7, [](uint8_t b) { return b != 0; }),
                          "the error record is not blank");
    }
  }
  return 0;
}

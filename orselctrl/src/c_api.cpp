// The device-control interface: argument checks, handles and error records
// here; the drive is reached through the backend this build links.
#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "drive_backend.h"
#include "error_info_record.h"
#include "handle_table.h"
#include "orselctrl.h"

namespace {

using namespace orsel::vdrive;

// A handle released at a search, or one never given.
DriveError UnknownHandleError(ORSEL_HANDLE h) {
  // ENODEV tells the caller that the handle was once good and a new one is needed; everything else
  // is EBADF.
  const bool released = HandleTable::Instance().KindOf(h) == HandleTable::Kind::kReleased;
  return DriveError::Errno(released ? ENODEV : EBADF);
}

// The listing of a search, taken now.
std::size_t Search() {
  return HandleTable::Instance().TakeListing(TheBackend().Enumerate());
}

// Turns an outcome into the C result: 1 for no error, or 0 once the error is recorded under `h`,
// where ORSEL_GetErrorInfo looks it up.
int32_t Finish(ORSEL_HANDLE h, const MaybeError& error) {
  if (!error) return 1;
  HandleTable::Instance().RecordFailure(h, *error);
  return 0;
}

// No exception may cross the C boundary.
template <class Body>
int32_t Guarded(ORSEL_HANDLE h, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Finish(h, DriveError::Errno(ENOMEM));
  } catch (...) {
    return Finish(h, DriveError::Errno(EIO));
  }
}

// The common path of the operations on a handle: look up the drive, let the backend run `action`
// on it, and pass the outcome to Finish. A handle without a drive ends here, before the backend is
// called. The lookup is inside Guarded too, so an exception from it also becomes ENOMEM or EIO.
int32_t Perform(ORSEL_HANDLE h, Operation operation, const DriveAction& action) {
  return Guarded(h, [&] {
    const auto drive = HandleTable::Instance().Drive(h);
    if (!drive) return Finish(h, UnknownHandleError(h));
    return Finish(h, TheBackend().Run(*drive, operation, action));
  });
}

// Fills the caller's buffer only when the read succeeded, and never past the record.
template <class Read>
int32_t ReadRecord(ORSEL_HANDLE h, Operation operation, uint8_t* out, uint32_t size, Read&& read) {
  using Record = std::invoke_result_t<Read, const DriveOperations&>;
  // Checked before the handle is looked up, so a bad buffer gives EINVAL even when the handle is
  // unknown too. A 511-byte buffer for the 512-byte area table is refused, not partly filled.
  if (out == nullptr || size < Record::kSize) return Finish(h, DriveError::Errno(EINVAL));
  // Optional because a record need not have a default constructor (AreaTableRecord has none); the
  // action builds it in place.
  std::optional<Record> record;
  const int32_t done = Perform(h, operation, [&](DriveOperations& drive) -> MaybeError {
    record.emplace(read(drive));
    return std::nullopt;
  });
  if (done) std::copy(record->Bytes().begin(), record->Bytes().end(), out);
  return done;
}

// The fixed arguments select the only variant of each operation this drive knows.
MaybeError RequireSelectors(std::initializer_list<std::pair<uint32_t, uint32_t>> givenAndExpected) {
  // Pairs are compared in the order given and the first mismatch decides.
  for (const auto& [given, expected] : givenAndExpected) {
    if (given != expected) return sense::kInvalidFieldInCdb;
  }
  return std::nullopt;
}

// The span claims 32 bytes whatever the pointer leads to. Callers must refuse null first, and the
// C caller must supply the full length, as no size is passed.
AuthKeyBytes KeyBytes(const uint8_t* key) {
  return AuthKeyBytes(key, kAuthKeySize);
}

}  // namespace

extern "C" {

// There is no handle to record a failure under, so an exception gives 0, the same answer as
// finding no drives.
uint32_t ORSEL_SearchDevices(void) {
  try {
    return static_cast<uint32_t>(Search());
  } catch (...) {
    return 0;
  }
}

// Drive `index` of the last search's listing: a look is one snapshot.
ORSEL_HANDLE ORSEL_GetDeviceHandle(uint32_t index) {
  try {
    auto& table = HandleTable::Instance();
    // Only the first request without a search takes a listing of its own; later ones use the
    // stored listing, so an index keeps its meaning between searches.
    if (!table.Searched()) Search();
    const auto drive = table.Listed(index);
    // An index with no drive and a drive that does not open both give 0, with no error recorded.
    if (!drive || !TheBackend().Open(*drive)) return 0;
    return table.HandleFor(*drive);
  } catch (...) {
    return 0;
  }
}

int32_t ORSEL_GetDeviceStatus(ORSEL_HANDLE h, uint8_t* status, uint32_t size) {
  return ReadRecord(h, Operation::kGetDeviceStatus, status, size,
                    [](const DriveOperations& drive) { return drive.Status(); });
}

int32_t ORSEL_GetAreaInfos(ORSEL_HANDLE h, uint8_t* table, uint32_t size) {
  return ReadRecord(h, Operation::kGetAreaInfos, table, size,
                    [](const DriveOperations& drive) { return drive.AreaTable(); });
}

int32_t ORSEL_GetTimeStatus(ORSEL_HANDLE h, uint8_t* record, uint32_t size, uint32_t reserved) {
  // Tested ahead of the buffer and the handle, so this error wins when several arguments are
  // wrong.
  if (reserved != 0) return Finish(h, sense::kInvalidFieldInCdb);
  return ReadRecord(h, Operation::kGetTimeStatus, record, size,
                    [](const DriveOperations& drive) { return drive.TimeStatus(); });
}

int32_t ORSEL_GetErrorInfo(ORSEL_HANDLE h, uint8_t* error) {
  if (error == nullptr) return 0;
  try {
    const auto last = HandleTable::Instance().LastFailure(h);
    // Without a recorded failure the buffer is still filled, with ENODEV or EBADF, although the
    // result is 0. Only a null pointer or an exception leads to 0 without that.
    const auto bytes = ErrorInfoRecord(last.value_or(UnknownHandleError(h))).Bytes();
    std::copy(bytes.begin(), bytes.end(), error);
    return last ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t ORSEL_SetCurrentTime(ORSEL_HANDLE h, const uint8_t* clock, uint32_t size) {
  // A larger `size` is accepted, and only the first ClockRecord::kSize bytes are read.
  if (clock == nullptr || size < ClockRecord::kSize) return Finish(h, DriveError::Errno(EINVAL));
  const auto record =
      ClockRecord::FromBytes(std::span<const uint8_t, ClockRecord::kSize>(clock, ClockRecord::kSize));
  return Perform(h, Operation::kSetCurrentTime,
                 [&](DriveOperations& drive) { return drive.SetCurrentTime(record); });
}

int32_t ORSEL_SetAreaInfos(ORSEL_HANDLE h, const uint8_t* entries, uint32_t size, uint32_t reserved) {
  // Null with size 0 passes as an empty list; what that means is left to SetAreas.
  if (entries == nullptr && size != 0) return Finish(h, DriveError::Errno(EINVAL));
  return Perform(h, Operation::kSetAreaInfos, [&](DriveOperations& drive) -> MaybeError {
    // Tested inside the action, unlike in ORSEL_GetTimeStatus, so an unknown handle is reported
    // before a wrong selector.
    if (auto error = RequireSelectors({{reserved, 0}})) return error;
    return drive.SetAreas(std::span<const uint8_t>(entries, size));
  });
}

int32_t ORSEL_ResetAreaInfos(ORSEL_HANDLE h, uint32_t a, uint32_t b) {
  return Perform(h, Operation::kResetAreaInfos, [&](DriveOperations& drive) -> MaybeError {
    // With a = 0 the pair {0, 1} differs, so the action returns kInvalidFieldInCdb and ResetAreas
    // is not called.
    if (auto error = RequireSelectors({{a, 1}, {b, 0}})) return error;
    return drive.ResetAreas();
  });
}

int32_t ORSEL_SetEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b, uint32_t c) {
  return Perform(h, Operation::kSetEncryptionInfo, [&](DriveOperations& drive) -> MaybeError {
    if (auto error = RequireSelectors({{a, 0}, {b, 1}, {c, 0}})) return error;
    return drive.SetEncryption();
  });
}

int32_t ORSEL_ClearEncryptionInfo(ORSEL_HANDLE h, uint32_t a, uint32_t b) {
  return Perform(h, Operation::kClearEncryptionInfo, [&](DriveOperations& drive) -> MaybeError {
    if (auto error = RequireSelectors({{a, 1}, {b, 0}})) return error;
    return drive.ClearEncryption();
  });
}

int32_t ORSEL_SetAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* key, uint32_t a, uint32_t b, uint32_t retryLimit,
                             uint32_t c, uint32_t d, uint32_t e) {
  if (key == nullptr) return Finish(h, DriveError::Errno(EINVAL));
  return Perform(h, Operation::kSetAuthInfoL1, [&](DriveOperations& drive) -> MaybeError {
    // `retryLimit` is not among the selectors: it is a real setting and goes to the drive as
    // given.
    if (auto error = RequireSelectors({{a, 1}, {b, 0}, {c, 0}, {d, 0}, {e, 0}})) return error;
    return drive.SetAuthKey(KeyBytes(key), retryLimit);
  });
}

int32_t ORSEL_ChangeAuthInfo_L1(ORSEL_HANDLE h, const uint8_t* newKey, const uint8_t* currentKey, uint32_t a,
                                uint32_t b, uint32_t retryLimit, uint32_t c, uint32_t d, uint32_t e) {
  if (newKey == nullptr || currentKey == nullptr) return Finish(h, DriveError::Errno(EINVAL));
  return Perform(h, Operation::kChangeAuthInfoL1, [&](DriveOperations& drive) -> MaybeError {
    if (auto error = RequireSelectors({{a, 1}, {b, 0}, {c, 0}, {d, 0}, {e, 0}})) return error;
    // Both keys have the same type, so swapping them would still compile; the new key comes first
    // here as in the C signature.
    return drive.ChangeAuthKey(KeyBytes(newKey), KeyBytes(currentKey), retryLimit);
  });
}

int32_t ORSEL_Authenticate(ORSEL_HANDLE h, uint32_t a, const uint8_t* key) {
  if (key == nullptr) return Finish(h, DriveError::Errno(EINVAL));
  return Perform(h, Operation::kAuthenticate, [&](DriveOperations& drive) -> MaybeError {
    // The selector must be 0 here, while setting and changing the key need a = 1.
    if (auto error = RequireSelectors({{a, 0}})) return error;
    return drive.Authenticate(KeyBytes(key));
  });
}

int32_t ORSEL_Logout(ORSEL_HANDLE h) {
  return Perform(h, Operation::kLogout, [](DriveOperations& drive) { return drive.Logout(); });
}

int32_t ORSEL_SetErasePeriod(ORSEL_HANDLE h, uint32_t seconds) {
  // No range is checked at this level; the value goes to the drive as given.
  return Perform(h, Operation::kSetErasePeriod,
                 [&](DriveOperations& drive) { return drive.SetErasePeriod(seconds); });
}

int32_t ORSEL_SetIdleLockPeriod(ORSEL_HANDLE h, uint32_t seconds) {
  return Perform(h, Operation::kSetIdleLockPeriod,
                 [&](DriveOperations& drive) { return drive.SetIdleLockPeriod(seconds); });
}

// Reconnecting needs a handle that still leads to a drive; otherwise it fails with ENODEV or EBADF
// like the other operations.
int32_t ORSEL_ReconnectDevice(ORSEL_HANDLE h) {
  return Perform(h, Operation::kReconnectDevice, [](DriveOperations& drive) { return drive.Reconnect(); });
}

}  // extern "C"

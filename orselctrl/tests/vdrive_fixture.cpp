/*
 * Gives tests a private drive folder and a controlled clock, both handed to the library through
 * environment variables. SetUp makes the folder and must succeed before the other helpers are
 * used, since they share dir_ and now_. Helpers that take a drive name work on the folder directly
 * through DriveDirectory, while those that take a handle go through the public ORSEL_ calls, so a
 * test can change a drive on one side and observe it on the other. SetNow keeps now_ and the
 * library's clock equal.
 */
#include "vdrive_fixture.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "drive_directory.h"

namespace orsel::vdrive::testing {

namespace {

template <class Text>
Key KeyOf(Text password) {
  Key key{};
  // The index wraps after 32 characters and the sum wraps at 256. With 33 times 'A' (0x41), byte 0
  // gets characters 0 and 32 and becomes 0x82, while bytes 1 to 31 hold 0x41.
  for (std::size_t i = 0; i < password.size(); ++i) key[i % key.size()] += static_cast<uint8_t>(password[i]);
  return key;
}

}  // namespace

Key KeyFor(std::string_view password) {
  return KeyOf(password);
}

Key KeyFor(std::u16string_view password) {
  return KeyOf(password);
}

ErrorRecord SenseRecord(const DriveError& error) {
  return ErrorRecord{0, error.senseKey, error.asc, error.ascq};
}

ErrorRecord ErrnoRecord(int code) {
  return ErrorRecord{static_cast<uint32_t>(code), 0, 0, 0};
}

// GoogleTest finds this by name when an assertion fails. The uint8_t fields are widened because a
// stream would print them as characters, and the base goes back to decimal because the caller goes
// on using the stream.
void PrintTo(const ErrorRecord& r, std::ostream* out) {
  *out << "{errorCode " << r.errorCode << ", sense " << std::hex << unsigned{r.senseKey} << "/"
       << unsigned{r.asc} << "/" << unsigned{r.ascq} << std::dec << "}";
}

void VirtualDriveTest::SetUp() {
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string and dir_ can
  // be taken from it only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "orselctrl-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  setenv("ORSEL_VDRIVE_DIR", dir_.c_str(), 1);
  // Even under sudo, the tests work for themselves in their own folder.
  unsetenv("PKEXEC_UID");
  unsetenv("SUDO_UID");
  SetNow(kStartTime);
}

void VirtualDriveTest::TearDown() {
  unsetenv("ORSEL_VDRIVE_DIR");
  unsetenv("ORSEL_VDRIVE_NOW");
  std::filesystem::remove_all(dir_);
}

std::filesystem::path VirtualDriveTest::DrivePath(const std::string& name) const {
  return DriveDirectory(dir_).DrivePath(name);
}

void VirtualDriveTest::CreateDrive(const std::string& name, uint64_t sectors, bool clockValid) {
  // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
  // failure.
  ASSERT_EQ(DriveDirectory(dir_).Create(name, NewDriveState(sectors, clockValid, now_)), std::nullopt);
}

ORSEL_HANDLE VirtualDriveTest::CreateAndOpenDrive() {
  CreateDrive();
  // EXPECT, as ASSERT cannot be used in a function that returns a value. A count of one means that
  // index 0 can only be the drive just created.
  EXPECT_EQ(ORSEL_SearchDevices(), 1u);
  const ORSEL_HANDLE h = ORSEL_GetDeviceHandle(0);
  EXPECT_NE(h, 0u);
  return h;
}

void VirtualDriveTest::SetNow(int64_t now) {
  now_ = now;
  setenv("ORSEL_VDRIVE_NOW", std::to_string(now).c_str(), 1);
}

DriveState VirtualDriveTest::StoredState(const std::string& name) const {
  auto state = DriveDirectory(dir_).Read(name);
  EXPECT_EQ(ErrorOf(state), std::nullopt);
  // A failed read is reported above and yields a default state, so the test never dereferences an
  // empty result.
  return state ? std::move(*state) : DriveState{};
}

void VirtualDriveTest::ChangeDrive(const std::function<void(VirtualDrive&)>& change,
                                   const std::string& name) {
  ASSERT_EQ(DriveDirectory(dir_).Update(name,
                                        [&](DriveState& state) -> MaybeError {
                                          // The change is made inside the Update callback, at the
                                          // fixture's now, so times it sets agree with what the
                                          // library sees.
                                          VirtualDrive drive(state, now_);
                                          change(drive);
                                          return std::nullopt;
                                        }),
            std::nullopt);
}

ErrorRecord VirtualDriveTest::LastError(ORSEL_HANDLE h) {
  std::array<uint8_t, 8> bytes{};
  ORSEL_GetErrorInfo(h, bytes.data());
  ErrorRecord record;
  // The error code is taken in the machine's own byte order, unlike the big-endian fields of the
  // other records. Byte 7 is not decoded.
  std::memcpy(&record.errorCode, bytes.data(), sizeof record.errorCode);
  record.senseKey = bytes[4];
  record.asc = bytes[5];
  record.ascq = bytes[6];
  return record;
}

StatusBytes VirtualDriveTest::Status(ORSEL_HANDLE h) {
  StatusBytes status{};
  EXPECT_NE(ORSEL_GetDeviceStatus(h, status.data(), status.size()), 0);
  return status;
}

AreaTableBytes VirtualDriveTest::AreaTable(ORSEL_HANDLE h) {
  AreaTableBytes table{};
  EXPECT_NE(ORSEL_GetAreaInfos(h, table.data(), table.size()), 0);
  return table;
}

TimeStatusBytes VirtualDriveTest::TimeStatus(ORSEL_HANDLE h) {
  TimeStatusBytes record{};
  EXPECT_NE(ORSEL_GetTimeStatus(h, record.data(), record.size(), 0), 0);
  return record;
}

void VirtualDriveTest::ConfigureDrive(ORSEL_HANDLE h, const Key& key, uint32_t retryLimit,
                                      uint32_t erasePeriod, bool reconnect) {
  // Halving rounds down: 2001 sectors give two areas of 1000, at 0 and 1000, and sector 2000 stays
  // in neither.
  const uint64_t half = GetField<4, 8>(AreaTable(h)) / 2;
  // Two entries of 20 bytes, with the start at offset 4 and the count at offset 12 of each. The
  // first entry's start is left at 0.
  std::array<uint8_t, 40> entries{};
  entries[1] = 0x41;
  SetField<12, 8>(entries, half);
  entries[20] = 0x40;
  entries[21] = 0xC1;
  SetField<24, 8>(entries, half);
  SetField<32, 8>(entries, half);
  ASSERT_NE(ORSEL_SetAreaInfos(h, entries.data(), entries.size(), 0), 0);
  ASSERT_NE(ORSEL_SetEncryptionInfo(h, 0, 1, 0), 0);
  ASSERT_NE(ORSEL_SetAuthInfo_L1(h, key.data(), 1, 0, retryLimit, 0, 0, 0), 0);
  ASSERT_NE(ORSEL_SetErasePeriod(h, erasePeriod), 0);
  ASSERT_NE(ORSEL_SetIdleLockPeriod(h, 0), 0);
  if (reconnect) ORSEL_ReconnectDevice(h);
}

void VirtualDriveTest::ConfigureAndUnlock(ORSEL_HANDLE h, const Key& key, uint32_t retryLimit,
                                          uint32_t erasePeriod) {
  ConfigureDrive(h, key, retryLimit, erasePeriod);
  ASSERT_NE(ORSEL_Authenticate(h, 0, key.data()), 0);
}

}  // namespace orsel::vdrive::testing

// Each test gets its own drive folder (ORSEL_VDRIVE_DIR) and a fixed notion
// of now (ORSEL_VDRIVE_NOW) that it can move: these tests link the test build
// of the library.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "byte_order.h"
#include "drive_state.h"
#include "orselctrl.h"
#include "virtual_drive.h"

namespace orsel::vdrive::testing {

using Key = std::array<uint8_t, 32>;
using StatusBytes = std::array<uint8_t, 36>;
using AreaTableBytes = std::array<uint8_t, 512>;
using TimeStatusBytes = std::array<uint8_t, 28>;

// A password turned into a key the way the programs do it: the low byte of
// each character added to byte i mod 32.
Key KeyFor(std::string_view password);
Key KeyFor(std::u16string_view password);

// The error record of GetErrorInfo, decoded.
struct ErrorRecord {
  uint32_t errorCode = 0;
  uint8_t senseKey = 0, asc = 0, ascq = 0;
  bool operator==(const ErrorRecord&) const = default;
};
ErrorRecord SenseRecord(const DriveError& error);
ErrorRecord ErrnoRecord(int code);
void PrintTo(const ErrorRecord& record, std::ostream* out);

inline constexpr int64_t kStartTime = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

class VirtualDriveTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path DrivePath(const std::string& name = "drive") const;
  void CreateDrive(const std::string& name = "drive", uint64_t sectors = kDefaultTotalSectors,
                   bool clockValid = false);
  // Creates the one drive and answers a handle to it.
  ORSEL_HANDLE CreateAndOpenDrive();
  void SetNow(int64_t now);
  void AdvanceNow(int64_t seconds) { SetNow(now_ + seconds); }

  // Reads and changes the stored drive directly, as orsel-vdrive does.
  DriveState StoredState(const std::string& name = "drive") const;
  void ChangeDrive(const std::function<void(VirtualDrive&)>& change, const std::string& name = "drive");

  static ErrorRecord LastError(ORSEL_HANDLE h);
  static StatusBytes Status(ORSEL_HANDLE h);
  static uint8_t LockState(ORSEL_HANDLE h) { return Status(h)[33] & 0x07; }
  static AreaTableBytes AreaTable(ORSEL_HANDLE h);
  static TimeStatusBytes TimeStatus(ORSEL_HANDLE h);

  // The initial set-up as Settings sends it: two equal areas, encryption,
  // key, erase period, idle lock off; then the reconnect unless told not to.
  void ConfigureDrive(ORSEL_HANDLE h, const Key& key, uint32_t retryLimit, uint32_t erasePeriod,
                      bool reconnect = true);
  // A configured drive, unlocked with its key.
  void ConfigureAndUnlock(ORSEL_HANDLE h, const Key& key, uint32_t retryLimit = 3, uint32_t erasePeriod = 0);

 protected:
  std::filesystem::path dir_;
  int64_t now_ = kStartTime;
};

}  // namespace orsel::vdrive::testing

// The drive file as the virtual drive loads it. A checksum guards the file,
// so random bytes stop there; each input is also tried resealed (its last 32
// bytes replaced by the right checksum, once with its own payload length and
// once with the length fixed up) to reach the payload parser. Whatever
// decodes must encode back to the same bytes and state, and the drive must
// answer its records from it.
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "byte_order.h"
#include "drive_file_format.h"
#include "drive_state.h"
#include "fuzz_check.h"
#include "virtual_drive.h"

namespace orsel::fuzz {
namespace {

using vdrive::DriveState;

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kChecksumSize = crypto_generichash_BYTES;
constexpr std::size_t kPayloadLengthOffset = 12;
constexpr std::size_t kVersionOffset = 8;

std::vector<uint8_t> Resealed(std::span<const uint8_t> bytes, bool fixLength) {
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  const std::size_t body = file.size() - kChecksumSize;
  if (fixLength) vdrive::PutBigEndian(std::span(file).subspan(kPayloadLengthOffset, 4), body - kHeaderSize);
  crypto_generichash(&file[body], kChecksumSize, file.data(), body, nullptr, 0);
  return file;
}

void ReadRecords(DriveState state, int64_t now) {
  vdrive::VirtualDrive drive(state, now);
  drive.CatchUpWithTime();
  const auto status = drive.Status();
  Expect(vdrive::WireValue(status.LockState()) == vdrive::WireValue(state.lockState),
         "status shows the lock state");
  const auto table = drive.AreaTable();
  Expect(table.EntryCount() >= 1 && table.EntryCount() <= 25, "area table holds the stored entries");
  Expect(table.DataLength() == 10 + 20 * table.EntryCount(), "dataLength matches the entries");
  (void)drive.TimeStatus();
}

void CheckDecoded(std::span<const uint8_t> file) {
  const auto decoded = vdrive::DecodeDriveFile(file);
  if (!decoded) return;
  const DriveState& state = *decoded;

  const std::vector<uint8_t> encoded = vdrive::EncodeDriveFile(state);
  const auto again = vdrive::DecodeDriveFile(encoded);
  Expect(bool(again), "an encoded drive decodes");
  Expect(again && *again == state, "decode, encode, decode keeps the state");
  // Version 1 lacks a field that the writer adds; any newer file is written back as it was.
  if (file[kVersionOffset + 1] != 1) {
    Expect(std::equal(encoded.begin(), encoded.end(), file.begin(), file.end()), "same bytes encoded back");
  }

  ReadRecords(state, 1'700'000'000);
  ReadRecords(state, state.lastAccess + state.erasePeriodSeconds);
}

}  // namespace
}  // namespace orsel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return sodium_init() < 0 ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace orsel::fuzz;
  const std::span<const uint8_t> input(data, size);
  CheckDecoded(input);
  if (size >= kHeaderSize + kChecksumSize) {
    CheckDecoded(Resealed(input, /*fixLength=*/false));
    CheckDecoded(Resealed(input, /*fixLength=*/true));
  }
  return 0;
}

/*
 * Turns a DriveState into the bytes of a drive file and back. The file is a 16-byte header, a
 * payload and a 32-byte checksum over both. Decoding works from the outside in: size, checksum,
 * header, then payload fields, and whatever does not fit yields EBADMSG. Encoding writes the
 * current version, while decoding also takes older ones, so an older file moves to the current
 * version when it is next written.
 */
#include "drive_file_format.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "area_table_record.h"
#include "auth_key_hash.h"
#include "byte_stream.h"
#include "sodium_ready.h"

namespace orsel::vdrive {
namespace {

constexpr std::array<uint8_t, 8> kMagic = {'O', 'R', 'S', 'E', 'L', 'V', 'D', 'R'};
constexpr uint16_t kFirstVersion = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kChecksumSize = crypto_generichash_BYTES;  // 32
constexpr std::size_t kMaxPayload = std::size_t{64} * 1024;
// Times in the file stay within about 35,000 years of 1970.
constexpr int64_t kMaxAbsSeconds = int64_t{1} << 40;

enum FlagBits : uint8_t {
  kLevel2PasswordSetBit = 0x01,
  kEncryptionBit = 0x02,
  kExpiredBit = 0x04,
  kClockValidBit = 0x08,
};

constexpr DriveError kCorrupt = DriveError::Errno(EBADMSG);

std::array<uint8_t, kChecksumSize> Checksum(std::span<const uint8_t> bytes) {
  std::array<uint8_t, kChecksumSize> sum{};
  crypto_generichash(sum.data(), sum.size(), bytes.data(), bytes.size(), nullptr, 0);
  return sum;
}

uint8_t PackFlags(const DriveState& s) {
  // A set password and a valid clock, for example, give 0x01 | 0x08 = 0x09.
  return static_cast<uint8_t>((s.level2PasswordSet ? kLevel2PasswordSetBit : 0) |
                              (s.encryption ? kEncryptionBit : 0) | (s.expired ? kExpiredBit : 0) |
                              (s.clockValid ? kClockValidBit : 0));
}

void UnpackFlags(uint8_t flags, DriveState& s) {
  s.level2PasswordSet = (flags & kLevel2PasswordSetBit) != 0;
  s.encryption = (flags & kEncryptionBit) != 0;
  s.expired = (flags & kExpiredBit) != 0;
  s.clockValid = (flags & kClockValidBit) != 0;
}

// The order of these writes is the file layout, and DecodePayload must read in the same order. A
// field added or moved needs a new version and a branch for it in decoding.
void EncodePayload(const DriveState& s, ByteWriter& out) {
  out.U64(s.totalSectors);
  out.U8(static_cast<uint8_t>(s.areas.size()));
  for (const auto& area : s.areas) out.Bytes(area.Bytes());
  out.U8(WireValue(s.lockState));
  out.U8(PackFlags(s));
  out.U8(s.retryLimit);
  out.U32(s.failedAttempts);
  out.U32(s.erasePeriodSeconds);
  out.U32(s.idleLockPeriodSeconds);
  out.I64(s.lastAccess);
  out.I64(s.clockOffset);
  out.U8(static_cast<uint8_t>(s.keyHash.size()));
  out.Text(s.keyHash);
  out.U8(static_cast<uint8_t>(s.scriptedFailures.size()));
  for (const auto& failure : s.scriptedFailures) {
    out.U8(static_cast<uint8_t>(failure.operation));
    out.U32(failure.remaining);
    out.U32(failure.error.errorCode);
    out.U8(failure.error.senseKey);
    out.U8(failure.error.asc);
    out.U8(failure.error.ascq);
    out.U32(failure.after);
  }
}

bool DecodeAreas(ByteReader& in, DriveState& s) {
  uint8_t count = 0;
  // Both ends are refused before the loop: a drive has at least one area and no more than an area
  // table holds.
  if (!in.U8(count) || count == 0 || count > AreaTableRecord::kMaxEntries) return false;
  s.areas.clear();
  for (uint8_t i = 0; i < count; ++i) {
    std::span<const uint8_t> bytes;
    if (!in.Bytes(AreaEntryRecord::kSize, bytes)) return false;
    s.areas.push_back(AreaEntryRecord::FromBytes(bytes.first<AreaEntryRecord::kSize>()));
  }
  return true;
}

bool DecodeKeyHash(ByteReader& in, DriveState& s) {
  uint8_t length = 0;
  // crypto_pwhash_STRBYTES counts the terminating zero, so the text itself must be shorter. The
  // length is tested before the text is read.
  if (!in.U8(length) || length >= crypto_pwhash_STRBYTES || !in.Text(length, s.keyHash)) return false;
  // An empty hash is valid as it stands; other text must pass the acceptance check.
  return s.keyHash.empty() || IsAcceptableKeyHash(s.keyHash);
}

bool DecodeScriptedFailures(ByteReader& in, uint16_t version, DriveState& s) {
  uint8_t count = 0;
  if (!in.U8(count)) return false;
  s.scriptedFailures.clear();
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t code = 0;
    ScriptedFailure failure;
    // An entry takes 12 bytes in version 1 and 16 in later ones, which add the 4 bytes of after.
    // For version 1, after keeps its default.
    if (!in.U8(code) || !in.U32(failure.remaining) || !in.U32(failure.error.errorCode) ||
        !in.U8(failure.error.senseKey) || !in.U8(failure.error.asc) || !in.U8(failure.error.ascq) ||
        (version > kFirstVersion && !in.U32(failure.after))) {
      return false;
    }
    auto operation = OperationFromCode(code);
    if (!operation) return false;
    failure.operation = *operation;
    s.scriptedFailures.push_back(failure);
  }
  return true;
}

bool DecodePayload(ByteReader& in, uint16_t version, DriveState& s) {
  uint8_t lockState = 0, flags = 0;
  // The chain runs left to right and stops at the first read that fails. AtEnd then refuses bytes
  // left over after the last field.
  if (!in.U64(s.totalSectors) || !DecodeAreas(in, s) || !in.U8(lockState) || !in.U8(flags) ||
      !in.U8(s.retryLimit) || !in.U32(s.failedAttempts) || !in.U32(s.erasePeriodSeconds) ||
      !in.U32(s.idleLockPeriodSeconds) || !in.I64(s.lastAccess) || !in.I64(s.clockOffset) ||
      !DecodeKeyHash(in, s) || !DecodeScriptedFailures(in, version, s) || !in.AtEnd()) {
    return false;
  }
  const auto state = LockStateFromWire(lockState);
  if (!state) return false;
  s.lockState = *state;
  UnpackFlags(flags, s);
  // Undefined flag bits are refused, as encoding again would lose them: 0x19 & ~0x0F leaves 0x10.
  // The time bounds keep the sum of lastAccess and clockOffset far from int64 overflow.
  return (flags & ~0x0F) == 0 && s.retryLimit <= 99 && s.lastAccess >= -kMaxAbsSeconds &&
         s.lastAccess <= kMaxAbsSeconds && s.clockOffset >= -kMaxAbsSeconds &&
         s.clockOffset <= kMaxAbsSeconds;
}

}  // namespace

std::vector<uint8_t> EncodeDriveFile(const DriveState& state) {
  ByteWriter payload;
  EncodePayload(state, payload);

  ByteWriter file;
  file.Bytes(kMagic);
  // The version is stored high byte first, and decoding joins it the same way.
  file.U8(static_cast<uint8_t>(kDriveFileVersion >> 8));
  file.U8(static_cast<uint8_t>(kDriveFileVersion));
  file.U8(0);
  file.U8(0);
  file.U32(static_cast<uint32_t>(payload.Buffer().size()));
  file.Bytes(payload.Buffer());
  SodiumReady();
  // Taken before it is appended, so the checksum covers the header and payload but not itself.
  file.Bytes(Checksum(file.Buffer()));
  return std::move(file.Buffer());
}

Result<DriveState> DecodeDriveFile(std::span<const uint8_t> bytes) {
  if (!SodiumReady()) return DriveError::Errno(ENOSYS);
  // At least 16 + 32 = 48 bytes, which also keeps the first() and last() calls below within range.
  if (bytes.size() < kHeaderSize + kChecksumSize) return kCorrupt;
  const auto body = bytes.first(bytes.size() - kChecksumSize);
  const auto stored = bytes.last(kChecksumSize);
  const auto computed = Checksum(body);
  if (sodium_memcmp(stored.data(), computed.data(), kChecksumSize) != 0) return kCorrupt;

  ByteReader header(body.first(kHeaderSize));
  std::span<const uint8_t> magic;
  uint8_t versionHigh = 0, versionLow = 0, reserved1 = 0, reserved2 = 0;
  uint32_t payloadLength = 0;
  // These reads take 8 + 4 + 4 = 16 bytes, exactly the header, so their results need no test.
  header.Bytes(kMagic.size(), magic);
  header.U8(versionHigh);
  header.U8(versionLow);
  header.U8(reserved1);
  header.U8(reserved2);
  header.U32(payloadLength);
  const auto version = static_cast<uint16_t>((versionHigh << 8) | versionLow);
  // The length must match exactly: a 148-byte file has a 116-byte body and must announce a payload
  // of 100.
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin(), kMagic.end()) || version < kFirstVersion ||
      version > kDriveFileVersion || reserved1 != 0 || reserved2 != 0 || payloadLength > kMaxPayload ||
      payloadLength != body.size() - kHeaderSize) {
    return kCorrupt;
  }

  DriveState decoded;
  ByteReader payload(body.subspan(kHeaderSize));
  if (!DecodePayload(payload, version, decoded)) return kCorrupt;
  return decoded;
}

}  // namespace orsel::vdrive

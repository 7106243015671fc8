// The byte records as the programs read them: sizes, big-endian fields and
// the error record's reading.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orselctrl::conformance {

inline constexpr uint32_t kDeviceStatusSize = 36;
inline constexpr uint32_t kAreaTableSize = 512;
inline constexpr uint32_t kTimeStatusSize = 28;
inline constexpr uint32_t kClockRecordSize = 7;
inline constexpr uint32_t kErrorInfoSize = 8;
inline constexpr uint32_t kAuthKeySize = 32;
inline constexpr std::size_t kAreaEntrySize = 20;
inline constexpr std::size_t kMaxAreaEntries = 25;
inline constexpr uint64_t kUnallocated = ~uint64_t{0};

using Bytes = std::vector<uint8_t>;

inline uint64_t BigEndian(const Bytes& bytes, std::size_t offset, std::size_t width) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes.at(offset + i);
  return value;
}

inline void PutBigEndian(uint8_t* out, uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[width - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint8_t LockState(const Bytes& status) {
  return status.at(33) & 0x07;
}

// A key is in force or held in these states; 0 has none and 5 lost it.
inline bool HoldsKey(uint8_t lockState) {
  return lockState != 0 && lockState != 5;
}

// The entries the programs list: (dataLength - 10) / 20, never more than fit.
inline std::size_t ListedEntries(const Bytes& table) {
  const uint64_t length = BigEndian(table, 0, 2);
  if (length < 10) return 0;
  const uint64_t count = (length - 10) / kAreaEntrySize;
  return count > kMaxAreaEntries ? kMaxAreaEntries : static_cast<std::size_t>(count);
}

struct AreaEntry {
  uint8_t type = 0;
  uint64_t start = 0;
  uint64_t count = 0;
  bool Allocated() const { return count != kUnallocated; }
};

inline AreaEntry Entry(const Bytes& table, std::size_t i) {
  const std::size_t at = 12 + i * kAreaEntrySize;
  return AreaEntry{table.at(at), BigEndian(table, at + 4, 8), BigEndian(table, at + 12, 8)};
}

struct ErrorRecord {
  uint32_t errorCode = 0;  // host byte order
  uint8_t senseKey = 0, asc = 0, ascq = 0;

  static ErrorRecord From(const Bytes& bytes) {
    ErrorRecord record;
    std::memcpy(&record.errorCode, bytes.data(), sizeof record.errorCode);
    record.senseKey = bytes.at(4);
    record.asc = bytes.at(5);
    record.ascq = bytes.at(6);
    return record;
  }
  // Something the programs can show: an error number, or sense data.
  bool DescribesFailure() const { return errorCode != 0 || senseKey != 0 || asc != 0 || ascq != 0; }
  bool HasSense(uint8_t wantedAsc, uint8_t wantedAscq) const {
    return errorCode == 0 && asc == wantedAsc && ascq == wantedAscq;
  }
  // Auth's test of a wrong password: ILLEGAL REQUEST or NOT READY, AUTHENTICATION FAILED.
  bool IsWrongKeyAtAuthentication() const { return HasSense(0x74, 0x40) && (senseKey == 5 || senseKey == 2); }
  // Settings' test of a wrong current password: ILLEGAL REQUEST only.
  bool IsWrongKeyAtChange() const { return HasSense(0x74, 0x40) && senseKey == 5; }
  bool IsSecurityError() const { return HasSense(0x74, 0x00); }
  bool operator==(const ErrorRecord&) const = default;

  std::string Text() const {
    char text[64];
    // NOLINTBEGIN(cert-err33-c): the buffer holds the longest text these formats can give
    if (errorCode != 0) {
      std::snprintf(text, sizeof text, "errorCode %u", errorCode);
    } else {
      std::snprintf(text, sizeof text, "errorCode 0, sense %02Xh/%02Xh/%02Xh", senseKey, asc, ascq);
    }
    // NOLINTEND(cert-err33-c)
    return text;
  }
};

}  // namespace orselctrl::conformance

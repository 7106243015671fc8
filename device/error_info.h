// The 8-byte error record of ORSEL_GetErrorInfo: an error number, or SCSI
// sense data when the number is 0.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace orsel {

// SCSI sense keys the programs test.
inline constexpr uint8_t kSenseNotReady = 0x02;
inline constexpr uint8_t kSenseIllegalRequest = 0x05;

class ErrorInfo {
 public:
  static constexpr uint32_t kSize = 8;

  static ErrorInfo FromCode(uint32_t errorCode) {
    ErrorInfo info;
    info.SetErrorCode(errorCode);
    return info;
  }
  static ErrorInfo FromSense(uint8_t senseKey, uint8_t asc, uint8_t ascq) {
    ErrorInfo info;
    info.bytes_[4] = senseKey;
    info.bytes_[5] = asc;
    info.bytes_[6] = ascq;
    return info;
  }

  // Always starts zero-filled: a library that leaves the record untouched
  // then reads as error 0 with sense 00-00-00, never as stale bytes.
  ErrorInfo() = default;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  // The one field in host byte order.
  uint32_t ErrorCode() const {
    uint32_t code;
    std::memcpy(&code, bytes_.data(), sizeof code);
    return code;
  }
  void SetErrorCode(uint32_t code) { std::memcpy(bytes_.data(), &code, sizeof code); }
  uint8_t SenseKey() const { return bytes_[4]; }
  uint8_t Asc() const { return bytes_[5]; }
  uint8_t Ascq() const { return bytes_[6]; }

  // AUTHENTICATION FAILED (74h/40h) reported with the given sense key.
  bool IsAuthenticationFailed(uint8_t expectedSenseKey) const {
    return HasSense(0x74, 0x40) && SenseKey() == expectedSenseKey;
  }
  // The drive refused a password. Authentication meets a locked drive, which
  // may report the refusal while not ready; a password change needs an
  // unlocked drive, on which a not-ready answer is some other failure and is
  // reported as a device error.
  bool IsWrongPasswordAtAuthentication() const {
    return IsAuthenticationFailed(kSenseIllegalRequest) || IsAuthenticationFailed(kSenseNotReady);
  }
  bool IsWrongCurrentPasswordAtChange() const { return IsAuthenticationFailed(kSenseIllegalRequest); }
  // SECURITY ERROR (74h/00h), whatever the sense key.
  bool IsSecurityError() const { return HasSense(0x74, 0x00); }

  bool operator==(const ErrorInfo&) const = default;

 private:
  bool HasSense(uint8_t expectedAsc, uint8_t expectedAscq) const {
    return ErrorCode() == 0 && Asc() == expectedAsc && Ascq() == expectedAscq;
  }

  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace orsel

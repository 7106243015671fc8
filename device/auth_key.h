// The 32-byte authentication key the drive checks, and the one rule that
// derives it from a password.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orsel {

class AuthKey {
 public:
  static constexpr uint32_t kSize = 32;

  AuthKey() = default;
  AuthKey(const AuthKey&) = default;
  AuthKey& operator=(const AuthKey&) = default;
  // A key stands for the password: no copy outlives its owner in memory.
  ~AuthKey() { Wipe(); }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

  void Wipe();

 private:
  std::array<uint8_t, kSize> bytes_{};
};

// The most UTF-16 units a password edit takes: one for each key byte, so no
// unit of a password is added onto another's.
inline constexpr std::size_t kMaxPasswordUnits = AuthKey::kSize;

// Adds the low byte of each UTF-16 code unit to key byte (position mod 32),
// wrapping at 256. The text is taken as it stands: no trimming, no
// normalisation, and a character beyond the BMP counts as its two surrogates.
AuthKey DeriveAuthKey(std::u16string_view password);

}  // namespace orsel

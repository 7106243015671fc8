// A private copy of secret bytes (a key) that wipes itself when it goes, in a
// way the compiler cannot drop as a dead store.
#pragma once

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orsel::vdrive {

template <std::size_t N>
class SecretBytes {
 public:
  explicit SecretBytes(std::span<const uint8_t, N> bytes) {
    std::transform(bytes.begin(), bytes.end(), chars_.begin(),
                   [](uint8_t b) { return static_cast<char>(b); });
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { sodium_memzero(chars_.data(), chars_.size()); }

  // libsodium takes a password as char; a key is binary and passed with its length.
  const char* data() const { return chars_.data(); }
  static constexpr std::size_t size() { return N; }

 private:
  std::array<char, N> chars_{};
};

}  // namespace orsel::vdrive

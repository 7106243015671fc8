#include "device/auth_key.h"

#include <string.h>

namespace orsel {

// explicit_bzero is not dropped as a dead store the way a plain fill before
// destruction may be.
void AuthKey::Wipe() {
  explicit_bzero(bytes_.data(), bytes_.size());
}

AuthKey DeriveAuthKey(std::u16string_view password) {
  AuthKey key;
  for (std::size_t i = 0; i < password.size(); ++i) {
    uint8_t& byte = key.data()[i % AuthKey::kSize];
    byte = static_cast<uint8_t>(byte + (password[i] & 0xFF));
  }
  return key;
}

}  // namespace orsel

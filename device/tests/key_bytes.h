// The key bytes a password gives, as the tests compare what the drive was
// sent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "device/auth_key.h"

namespace orsel {

inline std::vector<uint8_t> KeyBytes(std::u16string_view password) {
  const AuthKey key = DeriveAuthKey(password);
  return std::vector<uint8_t>(key.Bytes().begin(), key.Bytes().end());
}

}  // namespace orsel

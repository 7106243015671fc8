#include "auth_key_hash.h"

#include <sodium.h>

#include <array>
#include <cerrno>

#include "sodium_ready.h"

namespace orsel::vdrive {
namespace {

// A private copy of the caller's key, wiped when it goes out of scope.
class KeyCopy {
 public:
  explicit KeyCopy(AuthKeyBytes key) { std::copy(key.begin(), key.end(), bytes_.begin()); }
  KeyCopy(const KeyCopy&) = delete;
  KeyCopy& operator=(const KeyCopy&) = delete;
  ~KeyCopy() { sodium_memzero(bytes_.data(), bytes_.size()); }

  // libsodium takes the password as char; the key is binary and passed with its length.
  const char* Chars() const { return reinterpret_cast<const char*>(bytes_.data()); }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::array<uint8_t, kAuthKeySize> bytes_{};
};

}  // namespace

MaybeError HashAuthKey(AuthKeyBytes key, std::string& hash) {
  if (!SodiumReady()) return DriveError::Errno(ENOSYS);
  const KeyCopy copy(key);
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), copy.Chars(), copy.Size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return DriveError::Errno(ENOMEM);
  }
  hash.assign(out.data());
  return std::nullopt;
}

MaybeError CheckAuthKey(const std::string& hash, AuthKeyBytes key, bool& matches) {
  matches = false;
  if (!SodiumReady()) return DriveError::Errno(ENOSYS);
  if (hash.empty()) return std::nullopt;
  const KeyCopy copy(key);
  errno = 0;
  if (crypto_pwhash_str_verify(hash.c_str(), copy.Chars(), copy.Size()) == 0) {
    matches = true;
    return std::nullopt;
  }
  // A mismatch sets EINVAL; a hash it cannot parse leaves errno alone.
  if (errno == 0 || errno == EINVAL) return std::nullopt;
  return DriveError::Errno(errno);
}

}  // namespace orsel::vdrive

// No secret reaches the drive directory in the clear: neither the keys nor
// the password texts they come from, in any of the encodings a careless
// writer could use, at any step from the set-up to a password change.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "vdrive_fixture.h"

namespace orsel::vdrive::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Longer than a key, so every key byte sums several characters and none is 0.
constexpr std::u16string_view kOldPassword = u"Orsel旧パスワード-0123456789-abcdefghijKLM";
constexpr std::u16string_view kNewPassword = u"新しいpassphrase+9876543210+zyxwvutsrqPON";

Bytes Utf8(std::u16string_view text) {
  Bytes out;
  for (const char16_t unit : text) {  // BMP only, as the passwords above
    if (unit < 0x80) {
      out.push_back(static_cast<uint8_t>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<uint8_t>(0xC0 | (unit >> 6)));
      out.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
    } else {
      out.push_back(static_cast<uint8_t>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

Bytes Utf16(std::u16string_view text, bool bigEndian) {
  Bytes out;
  for (const char16_t unit : text) {
    const auto high = static_cast<uint8_t>(unit >> 8), low = static_cast<uint8_t>(unit);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

Bytes KeyBytes(const Key& key) {
  return Bytes(key.begin(), key.end());
}

struct Secret {
  std::string name;
  Bytes bytes;
};

std::vector<Secret> SecretsOf(const std::string& name, std::u16string_view password) {
  return {
      {name + " key", KeyBytes(KeyFor(password))},
      {name + " password UTF-8", Utf8(password)},
      {name + " password UTF-16LE", Utf16(password, false)},
      {name + " password UTF-16BE", Utf16(password, true)},
  };
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class SecretAtRestTest : public VirtualDriveTest {
 protected:
  // Every file in the drive folder: drives, leftovers, anything else.
  std::vector<std::pair<std::filesystem::path, Bytes>> DirectoryFiles() const {
    std::vector<std::pair<std::filesystem::path, Bytes>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files.emplace_back(entry.path(), Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
  }

  void ExpectNoSecretInDirectory(const std::string& step) {
    SCOPED_TRACE(step);
    const auto files = DirectoryFiles();
    ASSERT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto& file) {
      return file.first == DrivePath() &&
             Contains(file.second, Bytes{'O', 'R', 'S', 'E', 'L', 'V', 'D', 'R'});
    })) << "the scan must see the drive file itself";
    for (const auto& [path, bytes] : files) {
      for (const auto& secret : secrets_) {
        EXPECT_FALSE(Contains(bytes, secret.bytes)) << secret.name << " in " << path;
      }
    }
  }

  std::vector<Secret> secrets_ = [] {
    auto all = SecretsOf("old", kOldPassword);
    const auto fresh = SecretsOf("new", kNewPassword);
    all.insert(all.end(), fresh.begin(), fresh.end());
    return all;
  }();
};

TEST_F(SecretAtRestTest, NeitherKeysNorPasswordsAreStoredFromSetupToPasswordChange) {
  const Key oldKey = KeyFor(kOldPassword);
  const Key newKey = KeyFor(kNewPassword);
  ASSERT_EQ(std::count(oldKey.begin(), oldKey.end(), 0), 0);
  const ORSEL_HANDLE h = CreateAndOpenDrive();

  ConfigureDrive(h, oldKey, 3, 3600);
  ASSERT_EQ(LockState(h), 3);
  ExpectNoSecretInDirectory("after the set-up");

  ASSERT_NE(ORSEL_Authenticate(h, 0, oldKey.data()), 0);
  ExpectNoSecretInDirectory("after authenticating");

  ASSERT_NE(ORSEL_ChangeAuthInfo_L1(h, newKey.data(), oldKey.data(), 1, 0, 3, 0, 0, 0), 0);
  ExpectNoSecretInDirectory("after the password change");

  // The change took: only the new key opens the drive now.
  ORSEL_ReconnectDevice(h);
  EXPECT_EQ(ORSEL_Authenticate(h, 0, oldKey.data()), 0);
  EXPECT_NE(ORSEL_Authenticate(h, 0, newKey.data()), 0);
  ExpectNoSecretInDirectory("after a failed and a right authentication");
}

// What a stolen drive file costs an attacker per guess: Argon2id over 64 MiB,
// two passes (libsodium's interactive cost), never less.
TEST_F(SecretAtRestTest, KeyHashCostsTheInteractiveLimits) {
  const ORSEL_HANDLE h = CreateAndOpenDrive();
  ConfigureDrive(h, KeyFor(kOldPassword), 3, 0);
  EXPECT_TRUE(StoredState().keyHash.starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << StoredState().keyHash;
  ASSERT_NE(ORSEL_Authenticate(h, 0, KeyFor(kOldPassword).data()), 0);
  ASSERT_NE(
      ORSEL_ChangeAuthInfo_L1(h, KeyFor(kNewPassword).data(), KeyFor(kOldPassword).data(), 1, 0, 3, 0, 0, 0),
      0);
  EXPECT_TRUE(StoredState().keyHash.starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << StoredState().keyHash;
}

}  // namespace
}  // namespace orsel::vdrive::testing

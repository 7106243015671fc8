// The library's private copies of a key are gone once they go out of use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

#include "auth_key_hash.h"
#include "secret_bytes.h"

namespace orsel::vdrive {
namespace {

TEST(KeyWipeTest, KeyCopyIsZeroAfterItGoes) {
  std::array<uint8_t, kAuthKeySize> key{};
  // Key bytes run upward from 0xA0, so none is zero in the first 96 positions and a wiped byte
  // cannot be mistaken for a key byte.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(0xA0 + i);

  alignas(SecretBytes<kAuthKeySize>) std::array<std::byte, sizeof(SecretBytes<kAuthKeySize>)> storage{};
  auto* copy = new (storage.data()) SecretBytes<kAuthKeySize>(key);
  ASSERT_TRUE(std::equal(key.begin(), key.end(), copy->data(), copy->data() + copy->size(),
                         [](uint8_t k, char c) { return k == static_cast<uint8_t>(c); }));
  ASSERT_NE(std::count(storage.begin(), storage.end(), std::byte{0}),
            static_cast<std::ptrdiff_t>(storage.size()));

  // The destructor is called by hand because placement new put the object into storage the test
  // owns. That storage outlives the object, so its bytes can still be counted.
  copy->~SecretBytes();
  EXPECT_EQ(std::count(storage.begin(), storage.end(), std::byte{0}),
            static_cast<std::ptrdiff_t>(storage.size()));
}

}  // namespace
}  // namespace orsel::vdrive

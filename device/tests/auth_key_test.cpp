/*
 * Pins down the key derivation: the low byte of each UTF-16 unit is added, modulo 256, to the key
 * byte at the unit's position modulo 32. Different passwords can therefore give the same key, and
 * some cases below show such pairs. The last two tests check that key bytes are gone after a wipe
 * and after destruction.
 */
#include "device/auth_key.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace orsel {
namespace {

using KeyBytes = std::array<uint8_t, AuthKey::kSize>;

KeyBytes KeyOf(std::u16string_view password) {
  return DeriveAuthKey(password).Bytes();
}

TEST(DeriveAuthKeyTest, EmptyPasswordGivesAllZeros) {
  EXPECT_EQ(KeyOf(u""), KeyBytes{});
}

TEST(DeriveAuthKeyTest, EachCodeUnitLandsAtItsPosition) {
  KeyBytes expected{};
  expected[0] = 'a';
  expected[1] = 'b';
  expected[2] = 'c';
  EXPECT_EQ(KeyOf(u"abc"), expected);
}

TEST(DeriveAuthKeyTest, ThirtyTwoUnitsFillEveryByte) {
  // Ten digits and the 22 letters A to V make exactly 32 units, so nothing wraps yet.
  const std::u16string password = u"0123456789ABCDEFGHIJKLMNOPQRSTUV";
  ASSERT_EQ(password.size(), 32u);
  const KeyBytes key = KeyOf(password);
  for (std::size_t i = 0; i < key.size(); ++i) EXPECT_EQ(key[i], password[i]) << i;
}

TEST(DeriveAuthKeyTest, UnitsPast32WrapToTheStartAndSumsWrapAt256) {
  // Units 32..39 are added to bytes 0..7: 0xC8 + 0xC8 = 0x190, kept as 0x90.
  const KeyBytes key = KeyOf(std::u16string(40, u'\u00C8'));
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(key[i], 0x90) << i;
  for (std::size_t i = 8; i < key.size(); ++i) EXPECT_EQ(key[i], 0xC8) << i;
}

TEST(DeriveAuthKeyTest, OnlyTheLowByteOfAUnitCounts) {
  // The low byte of U+3042 is 0x42, the code of B.
  EXPECT_EQ(KeyOf(u"\u3042"), KeyOf(u"B"));
  EXPECT_EQ(KeyOf(u"x\u3042y"), KeyOf(u"xBy"));
}

TEST(DeriveAuthKeyTest, ACharacterBeyondTheBmpCountsAsTwoSurrogates) {
  // U+1F642 is D83D DE42.
  KeyBytes expected{};
  expected[0] = 'x';
  expected[1] = 0x3D;
  expected[2] = 0x42;
  EXPECT_EQ(KeyOf(u"x\U0001F642"), expected);

  // Across the wrap: the high surrogate at 31, the low one added to byte 0.
  const std::u16string password = std::u16string(31, u'a') + u"\U0001F642";
  ASSERT_EQ(password.size(), 33u);
  const KeyBytes key = KeyOf(password);
  EXPECT_EQ(key[31], 0x3D);
  // 0x61 + 0x42 is 0xA3, below 256, so this sum does not wrap.
  EXPECT_EQ(key[0], static_cast<uint8_t>('a' + 0x42));
  EXPECT_EQ(key[1], 'a');
}

TEST(AuthKeyTest, WipeZeroesTheKey) {
  AuthKey key = DeriveAuthKey(u"secret");
  // Without this check a derivation that gave only zeros would let the wipe pass unnoticed.
  ASSERT_NE(key.Bytes(), KeyBytes{});
  key.Wipe();
  EXPECT_EQ(key.Bytes(), KeyBytes{});
}

TEST(AuthKeyTest, DestructionLeavesNoKeyBytesBehind) {
  // The key is built in a buffer the test owns, so its bytes can still be examined once the
  // destructor has run by hand.
  alignas(AuthKey) unsigned char storage[sizeof(AuthKey)];
  AuthKey* key = new (storage) AuthKey(DeriveAuthKey(u"secret"));
  ASSERT_EQ(key->data()[0], 's');
  key->~AuthKey();
  for (unsigned char byte : storage) EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace orsel

/*
 * Checks that a secret text keeps its limit of 32 UTF-16 units and leaves no trace of its content.
 * Besides the visible text, the tests compare the raw bytes of whole objects, so units left behind
 * the current end are caught too. Replacing, wiping, moving and destroying are each covered.
 */
#include "device/secret_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

namespace orsel {
namespace {

using Storage = std::array<unsigned char, sizeof(SecretText)>;

// The bytes of an object, as a core file would show them.
Storage BytesOf(const SecretText& secret) {
  Storage bytes;
  std::memcpy(bytes.data(), static_cast<const void*>(&secret), bytes.size());
  return bytes;
}

TEST(SecretTextTest, HoldsUpToThirtyTwoUnitsAndRefusesMoreWithoutCutting) {
  // Units, not characters, are counted: 1 for the a, 1 for the kana and 2 for the surrogate pair
  // make 4.
  SecretText secret(u"a\u3042\U0001F511");
  EXPECT_EQ(secret.View(), u"a\u3042\U0001F511");
  EXPECT_EQ(secret.Length(), 4u) << "a character beyond the BMP is two units";

  const std::u16string longest(32, u'x');
  EXPECT_TRUE(secret.Assign(longest));
  EXPECT_EQ(secret.View(), longest);
  EXPECT_FALSE(secret.Append(u'y'));
  EXPECT_EQ(secret.View(), longest) << "a full text stays as it was";

  // A refused Assign empties the text, whereas the refused Append above left it unchanged.
  EXPECT_FALSE(secret.Assign(std::u16string(33, u'x')));
  EXPECT_TRUE(secret.IsEmpty()) << "a longer text would be another password";

  EXPECT_TRUE(secret.Assign(u"abcdef"));
  // The argument points into the secret's own buffer, so Assign must not clear or overwrite these
  // units before it has taken them.
  EXPECT_TRUE(secret.Assign(secret.View().substr(2)));
  EXPECT_EQ(secret.View(), u"cdef") << "its own tail";
}

TEST(SecretTextTest, DestructionLeavesNoUnitsBehind) {
  // Raw storage outlives the object placed in it, so its bytes can still be examined after the
  // destructor has run.
  alignas(SecretText) unsigned char storage[sizeof(SecretText)];
  auto* secret = new (storage) SecretText(u"Orsel-pass1");
  // Proves that the text lies inside the object, at its start; without this the zero check below
  // could pass for nothing. It expects the low byte of a unit first, as on a little-endian host.
  ASSERT_EQ(storage[0], 'O');
  secret->~SecretText();
  for (unsigned char byte : storage) EXPECT_EQ(byte, 0);
}

TEST(SecretTextTest, ReplacingTheTextLeavesNothingOfTheOldOne) {
  struct Case {
    const char* name;
    void (*replace)(SecretText&);
  };
  const Case cases[] = {
      {"shorter text", [](SecretText& s) { s.Assign(u"ab"); }},
      {"text too long", [](SecretText& s) { s.Assign(std::u16string(40, u'z')); }},
      {"wiped", [](SecretText& s) { s.Wipe(); }},
      {"moved from", [](SecretText& s) { SecretText taken(std::move(s)); }},
      {"moved over", [](SecretText& s) { s = SecretText(u"ab"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecretText secret(u"Orsel-pass1-and-some-more");
    c.replace(secret);
    // Built from whatever text the replacement left, possibly none. After the shorter text, for
    // example, both hold ab, and any unit of the old text beyond it would make the bytes differ.
    SecretText fresh(secret.View());
    EXPECT_EQ(BytesOf(secret), BytesOf(fresh)) << "as if it had never held anything else";
  }
}

TEST(SecretTextTest, MovingTakesTheTextAndWipesTheSource) {
  SecretText source(u"secret");
  SecretText target(std::move(source));
  EXPECT_EQ(target.View(), u"secret");
  // Reading the source after the move is deliberate: it must equal an empty secret byte for byte,
  // not just be in some valid state.
  EXPECT_EQ(BytesOf(source), BytesOf(SecretText()));

  SecretText assigned(u"old");
  SecretText other(u"another");
  assigned = std::move(other);
  EXPECT_EQ(assigned.View(), u"another");
  EXPECT_EQ(BytesOf(other), BytesOf(SecretText())) << "the source of a move assignment";
}

}  // namespace
}  // namespace orsel

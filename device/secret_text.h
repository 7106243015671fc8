// A password as our code holds it, from the edit (or the terminal) to the key
// derivation: UTF-16 units in storage of its own, inside the object, wiped
// whenever the text is replaced and when the object goes. It cannot be copied
// by accident; a second copy is an explicit Assign into another SecretText,
// which wipes itself as well.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "device/auth_key.h"

namespace orsel {

class SecretText {
 public:
  // A password edit takes no more.
  static constexpr std::size_t kCapacity = kMaxPasswordUnits;

  SecretText() = default;
  explicit SecretText(std::u16string_view text) { Assign(text); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  // The text moves; the source is left wiped.
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText() { Wipe(); }

  // Replaces the text. A text longer than kCapacity is not cut (that would
  // be another password): the secret is left empty and false answered.
  bool Assign(std::u16string_view text);
  // False, and the text left as it was, once kCapacity units are held.
  bool Append(char16_t unit);
  void Wipe();

  std::u16string_view View() const { return {units_.data(), size_}; }
  bool IsEmpty() const { return size_ == 0; }
  std::size_t Length() const { return size_; }  // in UTF-16 units

 private:
  std::array<char16_t, kCapacity> units_{};
  std::size_t size_ = 0;
};

}  // namespace orsel

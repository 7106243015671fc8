#include "device/secret_text.h"

#include <string.h>

#include <algorithm>

namespace orsel {

SecretText::SecretText(SecretText&& other) noexcept {
  Assign(other.View());
  other.Wipe();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    Assign(other.View());
    other.Wipe();
  }
  return *this;
}

bool SecretText::Assign(std::u16string_view text) {
  if (text.size() > kCapacity) {
    Wipe();
    return false;
  }
  // Copying to the front first keeps a view of this text's own tail intact.
  std::copy(text.begin(), text.end(), units_.begin());
  size_ = text.size();
  explicit_bzero(units_.data() + size_, (kCapacity - size_) * sizeof(char16_t));
  return true;
}

bool SecretText::Append(char16_t unit) {
  if (size_ == kCapacity) return false;
  units_[size_++] = unit;
  return true;
}

// explicit_bzero is not dropped as a dead store the way a plain fill before
// destruction may be.
void SecretText::Wipe() {
  explicit_bzero(units_.data(), sizeof units_);
  size_ = 0;
}

}  // namespace orsel

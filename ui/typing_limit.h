// The rule behind an edit's typing limit, free of any window so it can be
// tested alone: what part of an insertion the user may add.
#pragma once

#include <cstddef>
#include <string_view>

namespace ui {

struct TypingRule {
  size_t limitUnits = 0;  // 0 = no limit
  bool digitsOnly = false;
};

// Returns how many UTF-16 units at the front of `inserted` may go in, given
// the units already in the edit. Never splits a surrogate pair; digits-only
// edits refuse an insertion holding anything but digits.
size_t AcceptedInsertUnits(const TypingRule& rule, size_t currentUnits, std::u16string_view inserted);

}  // namespace ui

/*
 * Applies the digits rule to the insertion as a whole, then cuts what remains to the free room.
 */
#include "ui/typing_limit.h"

#include <algorithm>

namespace ui {

size_t AcceptedInsertUnits(const TypingRule& rule, size_t currentUnits, std::u16string_view inserted) {
  if (rule.digitsOnly &&
      !std::all_of(inserted.begin(), inserted.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return 0;
  }
  if (rule.limitUnits == 0) return inserted.size();
  // Program-set text may exceed the limit; subtracting then would wrap to a huge room.
  size_t room = currentUnits >= rule.limitUnits ? 0 : rule.limitUnits - currentUnits;
  size_t take = std::min(room, inserted.size());
  bool splitsPair =
      take > 0 && take < inserted.size() && inserted[take - 1] >= 0xD800 && inserted[take - 1] <= 0xDBFF;
  return splitsPair ? take - 1 : take;
}

}  // namespace ui

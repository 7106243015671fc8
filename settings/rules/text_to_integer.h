// Number entry in the forms is read the way the C runtime reads a wide string
// as an integer: leading white space, an optional sign, then digits up to the
// first other character; no digits gives 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace settings {

int32_t TextToInteger(std::u16string_view text);

}  // namespace settings

// A failure's text, as a box shows it, as one line of a listing, a log or
// a notice.
#pragma once

#include <string>
#include <string_view>

namespace orsel {

// Line breaks become single spaces, none at the end.
std::string OneLine(std::string_view text);

}  // namespace orsel

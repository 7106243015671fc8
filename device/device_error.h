// The two halves of reporting a failed library operation: reading the error
// record and turning it into the text of the error box.
#pragma once

#include <string>
#include <string_view>

#include "device/error_info.h"
#include "orselctrl.h"

namespace orsel {

// ORSEL_GetErrorInfo into a fresh, zero-filled record. The call's own result
// means nothing; whatever the library left in the record is what is shown.
ErrorInfo ReadErrorInfo(ORSEL_HANDLE handle);

// UTF-8 text of the device error box: the error number when there is one,
// else the three sense bytes in hexadecimal.
std::string DeviceErrorText(const ErrorInfo& error);

// A failure's text, as the box shows it, as one line of a listing or of a
// notice: line breaks become single spaces. Inline, so that the helpers it
// instantiates never pull the error record's reader, and with it the
// library, into a program that links device/ without the library.
inline std::string OneLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace orsel

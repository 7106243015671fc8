#include "device/one_line.h"

// A file of its own: its string helpers may be what a program takes from
// this archive, which then brings nothing that calls the library.
namespace orsel {

std::string OneLine(std::string_view text) {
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

#include "cli/texts.h"

namespace cli {

std::string Translate(const char* text) {
  return orsel::Tr(text);
}

}  // namespace cli

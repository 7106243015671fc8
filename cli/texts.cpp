#include "cli/texts.h"

namespace cli {

const char* Translate(const char* text) {
  return text;
}

}  // namespace cli

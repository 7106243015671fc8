/*
 * Forwards to orsel::Tr and keeps no translation of its own.
 */
#include "cli/texts.h"

namespace cli {

std::string Translate(orsel::SourceText text) {
  return orsel::Tr(text);
}

}  // namespace cli

/*
 * Turns source texts into what the user reads by asking the installed translator and falling back
 * to the source. Tr and TrPlural both end in Chosen, which takes a translation only if its printf
 * conversions match those of the source text. TrCount builds on TrPlural and fills in the number.
 * The translator is one pointer shared by all callers.
 */
#include "text/translation.h"

#include <cstdio>
#include <string_view>

namespace orsel {

namespace {

// Not owned. While it is null, each lookup yields nullopt and so the source text.
const Translator* currentTranslator = nullptr;

// The conversions of a printf format, flags and widths included ("%02X"),
// each as written; "%%" is no conversion.
std::string Conversions(std::string_view format) {
  // "%02X of %u" gives "%02X" and "%u", each closed by a null character so that the boundaries
  // count in the comparison too.
  std::string found;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    const std::size_t end = format.find_first_of("diouxXeEfFgGaAcspn", i + 1);
    // A conversion that never reaches its letter runs to the end of the text, so a cut-off "%0"
    // still counts as a difference.
    const std::size_t stop = end == std::string_view::npos ? format.size() : end + 1;
    found.append(format.substr(i, stop - i));
    found.push_back('\0');
    i = stop - 1;
  }
  return found;
}

std::string Chosen(const char* source, const std::optional<std::string>& translated) {
  if (!translated || !SameConversions(source, translated->c_str())) return source;
  return *translated;
}

}  // namespace

void UseTranslator(const Translator* translator) {
  currentTranslator = translator;
}

bool SameConversions(const char* source, const char* translated) {
  return Conversions(source) == Conversions(translated);
}

std::string Tr(SourceText text) {
  const char* key = text.AsWritten();
  return Chosen(key, currentTranslator ? currentTranslator->Singular(key) : std::nullopt);
}

std::string TrPlural(SourceText singular, SourceText plural, unsigned long count) {
  // Only a count of 1 takes the singular, so 0 takes the plural. This form is both the fallback
  // and the yardstick for the translation's conversions.
  const char* source = count == 1 ? singular.AsWritten() : plural.AsWritten();
  return Chosen(source, currentTranslator
                            ? currentTranslator->Plural(singular.AsWritten(), plural.AsWritten(), count)
                            : std::nullopt);
}

std::string TrCount(PluralText text, unsigned long count) {
  const std::string format = TrPlural(text.singular, text.plural, count);
  // %d reads an int, so the argument must be one; passing the unsigned long would be undefined.
  const int value = static_cast<int>(count);
  const int length = std::snprintf(nullptr, 0, format.c_str(), value);
  if (length < 0) return format;
  // The length leaves out the terminator: "%d files" with 12 measures 8, and the second call gets
  // 9 bytes, the last being the string's own terminator.
  std::string counted(static_cast<std::size_t>(length), '\0');
  if (std::snprintf(counted.data(), counted.size() + 1, format.c_str(), value) != length) return format;
  return counted;
}

}  // namespace orsel

// The texts the user reads are written in Japanese, the source language, and
// looked up in the program's catalogue (the "orsel" domain) as they are made.
// This layer knows no toolkit: each front end hands in the catalogue it has
// loaded; until one does, every text stays as written.
//
// Marking, for the script that gathers the catalogue template (po/):
//   TR_NOOP("...")                a text defined here and translated where it is used
//   Tr("...")                     a text translated where it is made
//   TrPlural("...", "...", count) the same with plural forms
//   TR_PLURAL_NOOP("...", "...")  a count's forms, defined here and counted where used (TrCount)
// Each takes the text as a SourceText (text/source_text.h), never a text
// already translated.
#pragma once

#include <optional>
#include <string>

#include "text/source_text.h"

namespace orsel {

// The catalogue every program of the project looks its texts up in.
inline constexpr const char* kCatalogueDomain = "orsel";

class Translator {
 public:
  virtual ~Translator() = default;
  // nullopt when the catalogue has no translation of the text.
  virtual std::optional<std::string> Singular(const char* text) const = 0;
  virtual std::optional<std::string> Plural(const char* singular, const char* plural,
                                            unsigned long count) const = 0;
};

// The catalogue the texts are looked up in from now on; nullptr for the
// source texts. The translator must outlive its use.
void UseTranslator(const Translator* translator);

// `text` in the user's language (UTF-8). A translation whose conversions
// (%u, %02X, ...) differ from the source text's is not used, so a damaged
// catalogue can never make a format read arguments it was not given.
std::string Tr(SourceText text);
std::string TrPlural(SourceText singular, SourceText plural, unsigned long count);

// `count` in the user's language: its plural form with the %d filled in. The
// form comes from the catalogue, so its length is not ours to bound; one the
// runtime cannot format is given as it stands.
std::string TrCount(PluralText text, unsigned long count);

// Whether `translated` carries the same conversions as `source`, in order.
bool SameConversions(const char* source, const char* translated);

}  // namespace orsel

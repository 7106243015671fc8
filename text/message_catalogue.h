// A compiled catalogue (.mo) read by the project itself, for front ends
// without a toolkit: the C library's gettext ignores LANGUAGE under the C
// locale and gives up on a locale that is not generated, and only C.UTF-8
// may be. Every byte of the file is checked before it is used: a damaged
// file is no catalogue.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/translation.h"
#include "text/ui_language.h"

namespace orsel {

// The plural rule of a catalogue ("nplurals=2; plural=(n != 1);"): which form
// a count takes.
class PluralRule {
 public:
  // The rule of a header's Plural-Forms line; one form for all counts when
  // the header has none, nullopt when it has one that does not parse.
  static std::optional<PluralRule> FromHeader(std::string_view header);
  std::size_t FormCount() const { return formCount_; }
  std::size_t FormOf(unsigned long count) const;

  struct Node;

 private:
  std::size_t formCount_ = 1;
  std::shared_ptr<const Node> expression_;
};

class MessageCatalogue : public Translator {
 public:
  static constexpr std::size_t kMaxFileSize = 1 << 22;

  static std::optional<MessageCatalogue> Parse(std::string_view bytes);
  // The bytes of a regular file, not reached through a link at its last
  // step, of at most kMaxFileSize bytes; nullopt for anything else.
  static std::optional<std::string> ReadFile(const std::string& path);

  std::optional<std::string> Singular(const char* text) const override;
  std::optional<std::string> Plural(const char* singular, const char* plural,
                                    unsigned long count) const override;
  std::size_t Size() const { return entries_.size(); }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> entries_;  // source text: its forms
  PluralRule rule_;
};

// The folders a catalogue is looked for in, as <folder>/<language>/LC_MESSAGES/orsel.mo:
// the installed locale folder, then the build tree's beside the running
// program (<folder of the program>/../share/locale). Never a folder named by
// the environment, since root may run the programs.
std::vector<std::string> CatalogueFolders();

// The catalogue file of the "orsel" domain for `language` in `folders`, the
// first that holds one as <folder>/<language>/LC_MESSAGES/orsel.mo, a
// regular file not reached through a link at its last step.
std::optional<std::string> CatalogueFileOf(const std::string& language,
                                           const std::vector<std::string>& folders);

// The one catalogue file the environment asks for, for every program alike:
// its languages best first, each looked for in every folder, so a language
// found in any folder wins over a later one. nullopt for the source texts.
std::optional<std::string> ChooseCatalogueFile(const std::vector<std::string>& folders,
                                               const LanguageEnvironment& environment);

// A catalogue read and checked, with the bytes it was read from (a toolkit
// is handed those, never the file).
struct LoadedCatalogue {
  std::string bytes;
  MessageCatalogue catalogue;
};

// The file `path`, read and checked; nullopt when it is no catalogue.
std::optional<LoadedCatalogue> LoadCatalogueFile(const std::string& path);

// The catalogue ChooseCatalogueFile answers, read and checked; nullopt for
// the source texts, also when that file is damaged.
std::optional<LoadedCatalogue> LoadUserCatalogue(const std::vector<std::string>& folders,
                                                 const LanguageEnvironment& environment);

// The catalogue LoadUserCatalogue answers for this process's folders and
// environment, kept and used from now on (UseTranslator); the source texts
// when there is none. What each program does before its first text.
void UseUserCatalogue();

}  // namespace orsel

/*
 * Works out which catalogues to try from four environment variables. The process's values are
 * gathered into a LanguageEnvironment, and CatalogueCandidates works on that alone, so it can be
 * run on made-up values. It first settles the messages locale, which can switch translation off,
 * then walks the requested languages and expands each into names from most to least specific.
 */
#include "text/ui_language.h"

#include <algorithm>

#include "process/c_runtime.h"

namespace orsel {

namespace {

std::optional<std::string_view> Variable(const char* name) {
  const char* value = EnvironmentValue(name);
  // A string_view cannot be built from a null pointer, so an unset variable is sorted out first.
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

bool IsSet(const std::optional<std::string_view>& value) {
  return value && !value->empty();
}

// "C", "POSIX", "C.UTF-8", "C.utf8": the untranslated locale.
bool IsPlainLocale(std::string_view locale) {
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  return name == "C" || name == "POSIX";
}

// Compares ASCII ranges directly, so the answer does not vary with the C locale as isalnum's can.
// Neither '.' nor '/' passes.
bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
         c == '-';
}

// "en_GB.UTF-8@euro" gives "en_GB@euro", "en_GB", "en"; a name with
// anything else in it (a path, say) gives nothing.
void AddCandidates(std::string_view locale, std::vector<std::string>& candidates) {
  std::string name(locale.substr(0, locale.find('.')));
  // Puts back a modifier that was cut off with the codeset. Without a dot before the '@', as in
  // "ca_ES@valencia", the name still has it and nothing is added.
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos && locale.find('.') < at)
    name += locale.substr(at);
  // "../../tmp/x" starts with a dot, so its name is already empty here; "tmp/x" fails on the
  // slash.
  if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), IsNameCharacter)) return;
  const std::string withoutModifier = name.substr(0, name.find('@'));
  const std::string languageOnly = withoutModifier.substr(0, withoutModifier.find('_'));
  for (const std::string& candidate : {name, withoutModifier, languageOnly}) {
    // A plain "en" yields the same name three times and is added once. The search covers earlier
    // locales too, so the first position wins.
    if (!candidate.empty() && std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
      candidates.push_back(candidate);
  }
}

}  // namespace

LanguageEnvironment LanguageEnvironmentOfProcess() {
  return {Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

std::vector<std::string> CatalogueCandidates(const LanguageEnvironment& environment) {
  std::string_view messagesLocale;
  for (const auto& variable : {environment.lcAll, environment.lcMessages, environment.lang}) {
    if (IsSet(variable)) {
      messagesLocale = *variable;
      break;
    }
  }
  std::vector<std::string> candidates;
  // Checked before LANGUAGE is looked at, so LANGUAGE has no effect under a plain locale or with
  // no locale at all.
  if (messagesLocale.empty() || IsPlainLocale(messagesLocale)) return candidates;
  std::vector<std::string_view> asked;
  if (IsSet(environment.language)) {
    std::string_view list = *environment.language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      // Without a colon substr takes the rest of the list, and the next line then empties it to
      // end the loop.
      asked.push_back(list.substr(0, colon));
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  } else {
    asked.push_back(messagesLocale);
  }
  for (std::string_view locale : asked) {
    if (locale.empty() || IsPlainLocale(locale)) continue;
    // Matches "ja", "ja_JP", "ja.UTF-8" and "ja@x", but not a longer code that merely begins with
    // "ja". Leaving the loop keeps the candidates already found.
    if (locale.substr(0, 2) == "ja" && (locale.size() == 2 || locale.find_first_of("_.@") == 2)) break;
    AddCandidates(locale, candidates);
  }
  return candidates;
}

}  // namespace orsel

// Which language the user reads, from the usual variables, decided here for
// every front end alike: a locale need not be generated on the machine to be
// asked for (only C.UTF-8 may be), and under the C or POSIX locale the texts
// stay in their source language, Japanese.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orsel {

// The variables as the environment has them; an unset or empty one is
// nullopt or "".
struct LanguageEnvironment {
  std::optional<std::string_view> language{};    // LANGUAGE: a colon-separated list
  std::optional<std::string_view> lcAll{};       // LC_ALL
  std::optional<std::string_view> lcMessages{};  // LC_MESSAGES
  std::optional<std::string_view> lang{};        // LANG
};

LanguageEnvironment LanguageEnvironmentOfProcess();

// The catalogue names to try, best first ("en_GB", "en"), as gettext picks
// them: the messages locale is LC_ALL, else LC_MESSAGES, else LANG; under C
// or POSIX (or none) nothing is translated; otherwise LANGUAGE, when set,
// lists the languages, else the messages locale names one. The list ends
// before the first Japanese entry: from there on the source texts are what
// the user asked for. Codesets are dropped ("en_US.UTF-8" is "en_US").
std::vector<std::string> CatalogueCandidates(const LanguageEnvironment& environment);

}  // namespace orsel

// The language the texts are shown in, from the environment alone: nothing
// need be generated on the machine for a language to be chosen.
#include "text/ui_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orsel {
namespace {

using Names = std::vector<std::string>;

// Each case runs a set of variables through the whole selection and compares the complete list,
// order included. With LANGUAGE "fr:ja_JP:en", "fr" is added, "ja_JP" ends the walk, and "en" is
// never reached, so the result is just "fr".
TEST(CatalogueCandidatesTest, FollowsTheVariablesAsGettextDoes) {
  struct Case {
    const char* name;
    // Members a case does not name stay nullopt, which stands for an unset variable; "" stands for
    // one set to nothing.
    LanguageEnvironment environment;
    Names candidates;
  };
  const Case cases[] = {
      {"nothing set", {}, {}},
      {"C", {.lang = "C"}, {}},
      {"POSIX", {.lang = "POSIX"}, {}},
      {"C.UTF-8", {.lang = "C.UTF-8"}, {}},
      {"Japanese", {.lang = "ja_JP.UTF-8"}, {}},
      {"English", {.lang = "en_US.UTF-8"}, {"en_US", "en"}},
      {"language only", {.lang = "en"}, {"en"}},
      {"modifier kept", {.lang = "ca_ES.UTF-8@valencia"}, {"ca_ES@valencia", "ca_ES", "ca"}},
      {"LC_MESSAGES over LANG", {.lcMessages = "en_GB.UTF-8", .lang = "ja_JP.UTF-8"}, {"en_GB", "en"}},
      {"LC_ALL over both", {.lcAll = "ja_JP.UTF-8", .lcMessages = "en_GB.UTF-8", .lang = "en_US.UTF-8"}, {}},
      {"empty LC_ALL is unset", {.lcAll = "", .lang = "en_US.UTF-8"}, {"en_US", "en"}},
      {"LC_ALL=C silences LANGUAGE", {.language = "en", .lcAll = "C", .lang = "en_US.UTF-8"}, {}},
      {"LANGUAGE under the C locale", {.language = "en", .lang = "C.UTF-8"}, {}},
      {"LANGUAGE over the locale", {.language = "de:en_GB", .lang = "ja_JP.UTF-8"}, {"de", "en_GB", "en"}},
      {"Japanese first in LANGUAGE", {.language = "ja:en", .lang = "en_US.UTF-8"}, {}},
      {"Japanese later in LANGUAGE", {.language = "fr:ja_JP:en", .lang = "en_US.UTF-8"}, {"fr"}},
      {"empty LANGUAGE entries", {.language = ":en::", .lang = "en_US.UTF-8"}, {"en"}},
      {"jav is not Japanese", {.language = "jv", .lang = "jv_ID.UTF-8"}, {"jv"}},
      {"a path is no name", {.lang = "../../tmp/x"}, {}},
      {"codeset dropped once",
       {.language = "en_GB.UTF-8:en_GB.ISO-8859-1", .lang = "en_GB"},
       {"en_GB", "en"}},
  };
  // EXPECT_EQ does not stop the loop, so one run shows every failing case, told apart by its name.
  for (const Case& c : cases) {
    EXPECT_EQ(CatalogueCandidates(c.environment), c.candidates) << c.name;
  }
}

// Sets all four variables itself, so the outcome does not depend on the shell the test runs in.
TEST(LanguageEnvironmentTest, ReadsTheProcessEnvironment) {
  setenv("LANGUAGE", "fr:en", 1);
  // Set but empty, unlike the unset LC_MESSAGES: the reader must keep the two apart, "" against
  // nullopt.
  setenv("LC_ALL", "", 1);
  unsetenv("LC_MESSAGES");
  setenv("LANG", "en_US.UTF-8", 1);
  // The members are views rather than strings of their own, so they are compared before the
  // variables are removed below.
  const LanguageEnvironment environment = LanguageEnvironmentOfProcess();
  EXPECT_EQ(environment.language, "fr:en");
  EXPECT_EQ(environment.lcAll, "");
  EXPECT_EQ(environment.lcMessages, std::nullopt);
  EXPECT_EQ(environment.lang, "en_US.UTF-8");
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  unsetenv("LANG");
}

}  // namespace
}  // namespace orsel

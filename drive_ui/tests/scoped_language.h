// Shows the programs' texts in another language, from the catalogue this
// build tree compiled, for as long as it lives; then the source texts again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "drive_ui/user_language.h"

namespace drive_ui::testing {

class ScopedLanguage {
 public:
  explicit ScopedLanguage(const std::string& language) {
    EXPECT_TRUE(UseLanguage(language, {wxString::FromUTF8(ORSEL_BUILD_LOCALE_DIR)}))
        << "no " << language << " catalogue in " << ORSEL_BUILD_LOCALE_DIR;
  }
  ~ScopedLanguage() { UseLanguage("", {}); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

}  // namespace drive_ui::testing

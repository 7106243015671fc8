/*
 * Picks a catalogue file, has orsel::LoadCatalogueFile read it and installs the bytes in
 * wxTranslations, where WxTranslator also looks up orsel's texts. UseLanguage and UseUserLanguage
 * differ in how they find the path and both end in UseCatalogueFile. The state is process-wide:
 * wx's current translations object and orsel's translator pointer. The pointer is cleared first
 * and set again once the catalogue has been added.
 */
#include "drive_ui/user_language.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "text/message_catalogue.h"
#include "text/translation.h"
#include "text/ui_language.h"

namespace drive_ui {

namespace {

// Hands wx the one catalogue the project has chosen, read and checked: wx
// looks for no file of its own, so the dialogs and orsel read the same one.
class CheckedBytesLoader : public wxTranslationsLoader {
 public:
  explicit CheckedBytesLoader(std::string bytes) : bytes_(std::move(bytes)) {}

  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
    if (domain != orsel::kCatalogueDomain) return nullptr;
    // wx frees what it owns with free().
    char* copy = static_cast<char*>(std::malloc(bytes_.size()));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bytes_.data(), bytes_.size());
    return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateOwned(copy, bytes_.size()), domain);
  }

  wxArrayString GetAvailableTranslations(const wxString&) const override { return {}; }

 private:
  std::string bytes_;
};

class WxTranslator : public orsel::Translator {
 public:
  std::optional<std::string> Singular(const char* text) const override {
    return Found(Catalogue()
                     ? Catalogue()->GetTranslatedString(wxString::FromUTF8(text), orsel::kCatalogueDomain)
                     : nullptr);
  }
  // The plural source text is not needed: wx finds the entry by its singular text and picks the
  // form for the count by the catalogue's own plural rule.
  std::optional<std::string> Plural(const char* singular, const char*, unsigned long count) const override {
    return Found(Catalogue()
                     ? Catalogue()->GetTranslatedString(wxString::FromUTF8(singular),
                                                        static_cast<unsigned>(count), orsel::kCatalogueDomain)
                     : nullptr);
  }

 private:
  // Fetched anew at each lookup because UseCatalogueFile replaces the object; a stored pointer
  // would dangle after a language change. It is null while none is set, hence the checks above.
  static wxTranslations* Catalogue() { return wxTranslations::Get(); }
  // wx answers null for a text it has no translation for, which becomes nullopt here. A found text
  // is copied out as UTF-8, so the result does not depend on wx's pointer.
  static std::optional<std::string> Found(const wxString* text) {
    if (text == nullptr) return std::nullopt;
    return text->utf8_string();
  }
};

// Has static storage because orsel::UseTranslator is given its address, which must stay valid
// after UseCatalogueFile returns.
const WxTranslator kCatalogueLookup;

// `path` read and checked, handed to wx as the catalogue of `language`; none
// returns to the source texts.
bool UseCatalogueFile(const std::string& language, const std::optional<std::string>& path) {
  // Clearing the translator and installing an empty wxTranslations come first, so a return before
  // the end leaves the source texts and nothing of the previous language. Set() takes ownership of
  // the new object and deletes the old one.
  orsel::UseTranslator(nullptr);
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);
  if (language.empty()) return true;
  if (!path) return false;
  std::optional<orsel::LoadedCatalogue> loaded = orsel::LoadCatalogueFile(*path);
  if (!loaded) return false;
  // Loader and language must both be in place before AddCatalog, which uses them to load the
  // catalogue. wx owns the loader from here on.
  translations->SetLoader(new CheckedBytesLoader(std::move(loaded->bytes)));
  translations->SetLanguage(wxString::FromUTF8(language));
  if (!translations->AddCatalog(orsel::kCatalogueDomain, wxLANGUAGE_JAPANESE)) return false;
  orsel::UseTranslator(&kCatalogueLookup);
  return translations->IsLoaded(orsel::kCatalogueDomain);
}

// "<folder>/en/LC_MESSAGES/orsel.mo" is the catalogue of "en".
std::string LanguageOfFile(const std::string& path) {
  // In "/l/en/LC_MESSAGES/orsel.mo" messages is 5 and start is 2, so two characters from index 3
  // give "en". For "en/LC_MESSAGES/orsel.mo" no earlier slash exists: start is npos, start + 1
  // wraps to 0, and the result is "en" again.
  const std::size_t messages = path.rfind("/LC_MESSAGES/");
  if (messages == std::string::npos) return std::string();
  const std::size_t start = path.rfind('/', messages - 1);
  return path.substr(start + 1, messages - start - 1);
}

}  // namespace

bool UseLanguage(const std::string& language, const std::vector<wxString>& folders) {
  std::vector<std::string> paths;
  for (const wxString& folder : folders) paths.push_back(folder.utf8_string());
  return UseCatalogueFile(language,
                          language.empty() ? std::nullopt : orsel::CatalogueFileOf(language, paths));
}

void UseUserLanguage() {
  const std::optional<std::string> path =
      orsel::ChooseCatalogueFile(orsel::CatalogueFolders(), orsel::LanguageEnvironmentOfProcess());
  // No path, or one without an LC_MESSAGES folder, gives an empty language and thus the source
  // texts.
  UseCatalogueFile(path ? LanguageOfFile(*path) : std::string(), path);
}

}  // namespace drive_ui

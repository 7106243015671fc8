#include "drive_ui/user_language.h"

#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/translation.h>

#include "device/message_catalogue.h"
#include "device/translation.h"
#include "device/ui_language.h"

namespace drive_ui {

namespace {

// Only our own folders: not the loader's default search, which follows
// LC_PATH and other places a user could plant a catalogue in when the
// program runs as root.
class FolderLoader : public wxTranslationsLoader {
 public:
  explicit FolderLoader(std::vector<wxString> folders) : folders_(std::move(folders)) {}

  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
    for (const wxString& folder : folders_) {
      const wxString path = CataloguePath(folder, language, domain);
      if (IsPlainFile(path)) return wxMsgCatalog::CreateFromFile(path, domain);
    }
    return nullptr;
  }

  wxArrayString GetAvailableTranslations(const wxString& domain) const override {
    wxArrayString languages;
    for (const wxString& folder : folders_) {
      wxDir dir;
      if (!wxDir::Exists(folder) || !dir.Open(folder)) continue;
      wxString language;
      for (bool more = dir.GetFirst(&language, wxString(), wxDIR_DIRS); more; more = dir.GetNext(&language)) {
        if (languages.Index(language) == wxNOT_FOUND && IsPlainFile(CataloguePath(folder, language, domain)))
          languages.push_back(language);
      }
    }
    return languages;
  }

 private:
  static wxString CataloguePath(const wxString& folder, const wxString& language, const wxString& domain) {
    return folder + "/" + language + "/LC_MESSAGES/" + domain + ".mo";
  }
  // A regular file, not reached through a link at its last step.
  static bool IsPlainFile(const wxString& path) {
    struct stat status {};
    return lstat(path.fn_str(), &status) == 0 && S_ISREG(status.st_mode);
  }

  std::vector<wxString> folders_;
};

class WxTranslator : public orsel::Translator {
 public:
  std::optional<std::string> Singular(const char* text) const override {
    return Found(Catalogue()
                     ? Catalogue()->GetTranslatedString(wxString::FromUTF8(text), orsel::kCatalogueDomain)
                     : nullptr);
  }
  std::optional<std::string> Plural(const char* singular, const char*, unsigned long count) const override {
    return Found(Catalogue()
                     ? Catalogue()->GetTranslatedString(wxString::FromUTF8(singular),
                                                        static_cast<unsigned>(count), orsel::kCatalogueDomain)
                     : nullptr);
  }

 private:
  static wxTranslations* Catalogue() { return wxTranslations::Get(); }
  static std::optional<std::string> Found(const wxString* text) {
    if (text == nullptr) return std::nullopt;
    return text->utf8_string();
  }
};

const WxTranslator kCatalogueLookup;

}  // namespace

std::vector<wxString> CatalogueFolders() {
  std::vector<wxString> folders;
  for (const std::string& folder : orsel::CatalogueFolders()) folders.push_back(wxString::FromUTF8(folder));
  return folders;
}

bool UseLanguage(const std::string& language, const std::vector<wxString>& folders) {
  orsel::UseTranslator(nullptr);
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);
  if (language.empty()) return true;
  translations->SetLoader(new FolderLoader(folders));
  translations->SetLanguage(wxString::FromUTF8(language));
  if (!translations->AddCatalog(orsel::kCatalogueDomain, wxLANGUAGE_JAPANESE)) return false;
  orsel::UseTranslator(&kCatalogueLookup);
  return translations->IsLoaded(orsel::kCatalogueDomain);
}

void UseUserLanguage() {
  const std::vector<wxString> folders = CatalogueFolders();
  std::vector<std::string> available;
  for (const wxString& language : FolderLoader(folders).GetAvailableTranslations(orsel::kCatalogueDomain))
    available.push_back(language.utf8_string());
  UseLanguage(
      orsel::ChooseCatalogue(orsel::CatalogueCandidates(orsel::LanguageEnvironmentOfProcess()), available),
      folders);
}

}  // namespace drive_ui

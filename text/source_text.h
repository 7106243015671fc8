// A text as the sources write it, before translation; the translated text
// is a std::string (wxString in the dialogs). Only a literal becomes a
// SourceText, so a translated text can never be looked up a second time,
// nor a text made at run time be looked up at all. Both the wx-free layers
// and ui/ take their texts in this type, so it stands below both.
#pragma once

#include <cstddef>
#include <string_view>

namespace orsel {

class SourceText {
 public:
  constexpr SourceText() = default;
  // consteval: only a literal of the sources, which the catalogue can hold.
  // (No null check here: GCC's sanitizers make comparing a static array's
  // address non-constant.)
  consteval SourceText(const char* text) : text_(text) {}
  SourceText(std::nullptr_t) = delete;

  // The text as written, which is also its key in the catalogue.
  constexpr const char* AsWritten() const { return text_; }
  constexpr bool Empty() const { return *text_ == '\0'; }

  // By the texts: one literal may stand at several addresses.
  friend constexpr bool operator==(SourceText a, SourceText b) {
    return std::string_view(a.text_) == std::string_view(b.text_);
  }

 private:
  const char* text_ = "";
};

// A count's text in its singular and plural forms, each holding one %d.
struct PluralText {
  SourceText singular;
  SourceText plural;
};

}  // namespace orsel

// Marks the text for the catalogue template and makes it a SourceText.
#define TR_NOOP(text) (::orsel::SourceText(text))
// The same for a count's two forms, a PluralText.
#define TR_PLURAL_NOOP(singular, plural) \
  (::orsel::PluralText{::orsel::SourceText(singular), ::orsel::SourceText(plural)})

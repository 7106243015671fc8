// A catalogue file as a front end without a toolkit loads it, the plural rule
// of its header, the texts looked up through it, and the language variables
// the catalogue is chosen by: none of it may read outside its bytes, and a
// translated format never differs from its source in its conversions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/message_catalogue.h"
#include "text/translation.h"
#include "text/ui_language.h"

namespace orsel::fuzz {
namespace {

void LookUp(const MessageCatalogue& catalogue, std::string_view bytes) {
  UseTranslator(&catalogue);
  for (SourceText text :
       {SourceText("合計容量 %uMB"), SourceText("認証に失敗しました。"), SourceText("%d 日 ")}) {
    const std::string shown = Tr(text);
    Expect(SameConversions(text.AsWritten(), shown.c_str()), "a translated format keeps its conversions");
    for (unsigned long count : {0ul, 1ul, 2ul, 11ul, 101ul, 4294967295ul}) {
      const std::string form = TrPlural(text, text, count);
      Expect(SameConversions(text.AsWritten(), form.c_str()), "a plural form keeps its conversions");
    }
  }
  UseTranslator(nullptr);
  // Only literals go through Tr; a key of the input's own bytes still
  // exercises the lookup.
  const std::string probe(bytes.substr(0, 64));
  catalogue.Singular(probe.c_str());
  for (unsigned long count : {0ul, 1ul, 2ul, 4294967295ul})
    catalogue.Plural(probe.c_str(), probe.c_str(), count);
}

void ChooseLanguage(std::string_view bytes) {
  std::vector<std::string_view> fields;
  while (fields.size() < 4) {
    const std::size_t newline = bytes.find('\n');
    fields.push_back(bytes.substr(0, newline));
    if (newline == std::string_view::npos) break;
    bytes.remove_prefix(newline + 1);
  }
  fields.resize(4);
  const LanguageEnvironment environment{fields[0], fields[1], fields[2], fields[3]};
  for (const std::string& candidate : CatalogueCandidates(environment)) {
    Expect(!candidate.empty() && candidate.find('/') == std::string::npos &&
               candidate.find('.') == std::string::npos,
           "a candidate is a plain name");
    const bool japanese = candidate.substr(0, 2) == "ja" &&
                          (candidate.size() == 2 || candidate[2] == '_' || candidate[2] == '@');
    Expect(!japanese, "Japanese needs no catalogue");
  }
}

}  // namespace
}  // namespace orsel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::optional<orsel::MessageCatalogue> catalogue = orsel::MessageCatalogue::Parse(bytes))
    orsel::fuzz::LookUp(*catalogue, bytes);
  if (std::optional<orsel::PluralRule> rule = orsel::PluralRule::FromHeader(bytes)) {
    for (unsigned long count : {0ul, 1ul, 5ul, 21ul, 4294967295ul}) rule->FormOf(count);
  }
  orsel::fuzz::ChooseLanguage(bytes);
  return 0;
}

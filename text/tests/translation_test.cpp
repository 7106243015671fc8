// The lookup seam the texts go through: the source texts without a
// catalogue, the catalogue's words with one, and never a translated format
// whose conversions differ from the source's.
#include "text/translation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace orsel {
namespace {

// Only a literal is a text before translation. A translated text, which is a
// std::string, cannot go back into a lookup. A pointer known only at run
// time is refused by the consteval constructor where it is written; a type
// trait or requires-expression cannot show that, since neither evaluates it.
static_assert(!std::is_constructible_v<SourceText, std::string>);
static_assert(!std::is_convertible_v<std::string, SourceText>);
static_assert(!std::is_convertible_v<const std::string&, SourceText>);
static_assert(!std::is_constructible_v<SourceText, std::string_view>);
// Holds through the deleted constructor; without it nullptr would count as a const char*.
static_assert(!std::is_constructible_v<SourceText, std::nullptr_t>);
// Taking the address of Tr needs it to be a single function: an overload would make this line
// ambiguous.
static_assert(!std::is_invocable_v<decltype(&Tr), std::string>);
static_assert(!std::is_invocable_v<decltype(&TrPlural), std::string, std::string, unsigned long>);
// The result is a std::string, which the lines above keep out of a lookup, so Tr(Tr(x)) does not
// compile.
static_assert(std::is_same_v<decltype(Tr(TR_NOOP("x"))), std::string>);
static_assert(std::is_same_v<decltype(TR_NOOP("x")), SourceText>);

inline constexpr SourceText kMarked = TR_NOOP("認証に失敗しました。");

// A catalogue of a two-form language (one, other).
class TableTranslator : public Translator {
 public:
  std::map<std::string, std::string> singular;
  // Keyed by the singular source text alone: the form for one, then the form for all other counts.
  std::map<std::string, std::pair<std::string, std::string>> plural;

  std::optional<std::string> Singular(const char* text) const override {
    // The key is made into a std::string, so the lookup goes by the characters and not by the
    // address.
    auto found = singular.find(text);
    if (found == singular.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> Plural(const char* text, const char*, unsigned long count) const override {
    auto found = plural.find(text);
    if (found == plural.end()) return std::nullopt;
    // Zero takes the second form, as in English.
    return count == 1 ? found->second.first : found->second.second;
  }
};

class TranslationTest : public ::testing::Test {
 protected:
  TranslationTest() {
    // The second entry is sound. The third has %s for %u, the fourth one conversion too few, and
    // "%d 分" is wrong only in its plural form, so the forms can be seen to be checked one by one.
    catalogue_.singular = {{"認証に失敗しました。", "Authentication failed."},
                           {"合計容量 %uMB", "Total %u MB"},
                           {"空き容量 %uMB", "Free %s MB"},
                           {"通常領域 %lluMB, 保護領域 %lluMB", "%llu MB"}};
    catalogue_.plural = {{"%d 日 ", {"%d day ", "%d days "}}, {"%d 分", {"%d min", "%n min"}}};
  }
  // The translator in use is shared by the whole program. This body runs before catalogue_ is
  // destroyed, so no later text is looked up in a dead object.
  ~TranslationTest() override { UseTranslator(nullptr); }

  TableTranslator catalogue_;
};

TEST_F(TranslationTest, WithoutACatalogueEveryTextStaysAsWritten) {
  UseTranslator(nullptr);
  EXPECT_EQ(Tr("認証に失敗しました。"), "認証に失敗しました。");
  EXPECT_EQ(TrPlural("%d 日 ", "%d 日 ", 3), "%d 日 ");
  // Without a catalogue the source's own two forms are chosen between: singular for exactly 1,
  // plural for 0 as well.
  EXPECT_EQ(TrPlural("one %d", "many %d", 1), "one %d");
  EXPECT_EQ(TrPlural("one %d", "many %d", 0), "many %d");
}

TEST_F(TranslationTest, TheCatalogueGivesItsWordsAndPluralForms) {
  UseTranslator(&catalogue_);
  EXPECT_EQ(Tr("認証に失敗しました。"), "Authentication failed.");
  EXPECT_EQ(Tr("合計容量 %uMB"), "Total %u MB");
  EXPECT_EQ(Tr("認証に成功しました。"), "認証に成功しました。") << "a text the catalogue lacks";
  EXPECT_EQ(TrPlural("%d 日 ", "%d 日 ", 1), "%d day ");
  // TrPlural only picks the form; the %d is still there for the caller to fill in.
  EXPECT_EQ(TrPlural("%d 日 ", "%d 日 ", 26), "%d days ");
}

TEST_F(TranslationTest, AFormatWithOtherConversionsIsNotUsed) {
  UseTranslator(&catalogue_);
  // Used as a format, %s would take the number for an address. The source text comes back in its
  // place.
  EXPECT_EQ(Tr("空き容量 %uMB"), "空き容量 %uMB") << "%s where %u was";
  EXPECT_EQ(Tr("通常領域 %lluMB, 保護領域 %lluMB"), "通常領域 %lluMB, 保護領域 %lluMB")
      << "one conversion short";
  // The singular form is sound and stays in use, though the plural form of the same entry is
  // refused for 5.
  EXPECT_EQ(TrPlural("%d 分", "%d 分", 1), "%d min");
  EXPECT_EQ(TrPlural("%d 分", "%d 分", 5), "%d 分") << "%n in the plural form";
}

TEST_F(TranslationTest, ACountIsItsFormWithTheNumberFilledIn) {
  // The source and both forms hold %%, which does not count as a conversion and becomes one
  // percent sign when the number is filled in: "50% done".
  catalogue_.plural.insert({"%d%% 済み", {"%d%% done", "%d%% done"}});
  struct Case {
    const char* what;
    bool catalogue;
    PluralText text;
    unsigned long count;
    std::string expected;
  };
  // The seven digits of 4294967 are longer than the %d they replace, so the result cannot be sized
  // by the form. For the damaged form the fallback still gets its number: "5 分".
  const Case cases[] = {
      {"source text", false, TR_PLURAL_NOOP("%d 日 ", "%d 日 "), 3, "3 日 "},
      {"source singular", false, TR_PLURAL_NOOP("one %d", "many %d"), 1, "one 1"},
      {"source plural at zero", false, TR_PLURAL_NOOP("one %d", "many %d"), 0, "many 0"},
      {"translated singular", true, TR_PLURAL_NOOP("%d 日 ", "%d 日 "), 1, "1 day "},
      {"translated plural", true, TR_PLURAL_NOOP("%d 日 ", "%d 日 "), 26, "26 days "},
      {"longer than the form", true, TR_PLURAL_NOOP("%d 日 ", "%d 日 "), 4294967, "4294967 days "},
      {"a percent sign kept", true, TR_PLURAL_NOOP("%d%% 済み", "%d%% 済み"), 50, "50% done"},
      {"damaged form: the source's", true, TR_PLURAL_NOOP("%d 分", "%d 分"), 5, "5 分"},
      {"a text the catalogue lacks", true, TR_PLURAL_NOOP("%d 秒", "%d 秒"), 59, "59 秒"},
  };
  for (const Case& c : cases) {
    UseTranslator(c.catalogue ? &catalogue_ : nullptr);
    EXPECT_EQ(TrCount(c.text, c.count), c.expected) << c.what;
  }
}

TEST_F(TranslationTest, AMarkedConstantIsLookedUpByItsTextAsWritten) {
  UseTranslator(&catalogue_);
  EXPECT_STREQ(kMarked.AsWritten(), "認証に失敗しました。");
  // The constant is made at compile time and holds only the source text. The translation is looked
  // up at each call, so the same constant gives Japanese again once the translator is taken away.
  EXPECT_EQ(Tr(kMarked), "Authentication failed.");
  UseTranslator(nullptr);
  EXPECT_EQ(Tr(kMarked), "認証に失敗しました。");
}

TEST(SourceTextTest, ComparesByTextNotByAddress) {
  // Two arrays with the same text stand at two addresses.
  static constexpr char kFirst[] = "認証に失敗しました。";
  // Static, because the consteval constructor needs an address that is a constant.
  static constexpr char kSecond[] = "認証に失敗しました。";
  // Were both arrays at one address, the comparison below would prove nothing.
  ASSERT_NE(static_cast<const void*>(kFirst), static_cast<const void*>(kSecond));
  EXPECT_TRUE(SourceText(kFirst) == SourceText(kSecond));
  EXPECT_FALSE(SourceText(kFirst) == SourceText("認証に成功しました。"));
  // A default SourceText holds an empty string and not a null pointer, so it can be compared and
  // asked whether it is empty.
  EXPECT_TRUE(SourceText() == SourceText(""));
  EXPECT_TRUE(SourceText().Empty());
  EXPECT_FALSE(kMarked.Empty());
}

TEST(SameConversionsTest, ComparesConversionsInOrder) {
  struct Case {
    const char* source;
    const char* translated;
    bool same;
  };
  // Only the conversions count, with their flags and width and in their order, since arguments are
  // passed by position: "%u %s" and "%s %u" differ, and so do %02X and %X. The words around them
  // and %% are free to change. A lone % at the end matches another one, but not %d.
  const Case cases[] = {
      {"no format", "kein Format", true},
      {"%d 日 ", "%d d ", true},
      {"SENSE: %02X-%02X", "SENSE %02X/%02X", true},
      {"100%% %u", "%u (100%%)", true},
      {"%u", "%d", false},
      {"%02X", "%X", false},
      {"%u %s", "%s %u", false},
      {"%u", "%u %u", false},
      {"%u", "", false},
      {"trailing %", "trailing %", true},
      {"%", "%d", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameConversions(c.source, c.translated), c.same) << c.source << " / " << c.translated;
  }
}

}  // namespace
}  // namespace orsel

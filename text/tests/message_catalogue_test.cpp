// The catalogue reader of the front ends without a toolkit: the catalogue
// this build compiled, plural rules, and files that are damaged or planted.
#include "text/message_catalogue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace orsel {
namespace {

// A .mo file of `entries` (source, translation; NULs inside as they are),
// sorted as msgfmt sorts them, little-endian unless asked.
std::string MoFile(std::vector<std::pair<std::string, std::string>> entries, bool bigEndian = false) {
  // std::string compares its bytes as unsigned, so the header entry with its empty source comes
  // first and the Japanese sources follow in byte order.
  std::sort(entries.begin(), entries.end());
  std::string out;
  auto word = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      // Little-endian puts the lowest byte first (shifts 0, 8, 16, 24), big-endian the highest
      // (24, 16, 8, 0). Every number of the file goes through here, so one flag turns the whole
      // file.
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  };
  const auto count = static_cast<uint32_t>(entries.size());
  // Seven words of four bytes make the 28 of the header; each table then takes eight bytes for
  // each entry, a length and an offset. For two entries the sources' table is at 28, the
  // translations' at 44 and the strings begin at 60.
  const uint32_t sources = 28, translations = sources + 8 * count;
  uint32_t data = translations + 8 * count;
  // The magic number is written in the file's own byte order, which is how a reader learns that
  // order: little-endian it starts with the byte DE, big-endian with 95.
  word(0x950412DE);
  word(0);
  word(count);
  word(sources);
  word(translations);
  // The last two words are the size and offset of the optional hash table: none here.
  word(0);
  word(0);
  std::string strings;
  std::vector<std::pair<uint32_t, uint32_t>> sourceTable, translationTable;
  for (const auto& [source, translation] : entries) {
    // The offset counts from the start of the file and is taken before the string is appended. The
    // length leaves out the closing NUL, but takes in a NUL between two plural forms.
    sourceTable.emplace_back(static_cast<uint32_t>(source.size()),
                             data + static_cast<uint32_t>(strings.size()));
    strings += source + '\0';
  }
  // A second pass over the same buffer, so the translations lie behind all the sources and their
  // offsets go on from there.
  for (const auto& [source, translation] : entries) {
    translationTable.emplace_back(static_cast<uint32_t>(translation.size()),
                                  data + static_cast<uint32_t>(strings.size()));
    strings += translation + '\0';
  }
  // The tables must follow in the order the header gave: sources, then translations. After both,
  // the output is exactly `data` bytes long, which makes the string offsets true.
  for (const auto& [length, offset] : sourceTable) {
    word(length);
    word(offset);
  }
  for (const auto& [length, offset] : translationTable) {
    word(length);
    word(offset);
  }
  return out + strings;
}

// The text of the entry with the empty source, where a catalogue keeps its header lines.
std::string Header(const std::string& pluralForms) {
  return "Content-Type: text/plain; charset=UTF-8\n" + pluralForms;
}

// The source of a plural entry is singular, NUL, plural. The NUL is added as a character, since
// one inside the literal would end the string there.
const std::string kDays = std::string("%d 日 ") + '\0' + "%d 日 ";

TEST(MessageCatalogueTest, ReadsTheCatalogueThisBuildCompiled) {
  std::optional<LoadedCatalogue> loaded =
      LoadCatalogueFile(std::string(ORSEL_BUILD_LOCALE_DIR) + "/en/LC_MESSAGES/orsel.mo");
  ASSERT_TRUE(loaded.has_value());
  // Points into `loaded`, which has to outlive it.
  const MessageCatalogue* english = &loaded->catalogue;
  EXPECT_EQ(english->Singular("Orselドライブが見つかりません。"), "Orsel drive not found.");
  EXPECT_EQ(english->Singular("認証に失敗しました。"), "Authentication failed.");
  // The form comes back with its %d unfilled; a no-break space stands between the number and its
  // unit.
  EXPECT_EQ(english->Plural("%d 日 ", "%d 日 ", 26), "%d\u00a0d ");
  // A text the catalogue lacks is nullopt, not the source text: falling back is left to the
  // caller.
  EXPECT_EQ(english->Singular("not a text of ours"), std::nullopt);
}

TEST(MessageCatalogueTest, FindsTheUsersLanguageWithoutAGeneratedLocale) {
  const std::vector<std::string> folders = {ORSEL_BUILD_LOCALE_DIR};
  EXPECT_TRUE(LoadUserCatalogue(folders, {.lang = "en_US.UTF-8"}).has_value());
  // This folder has no German, so the second language of the list is taken. The same LANG without
  // a list finds nothing, as the last line shows.
  EXPECT_TRUE(LoadUserCatalogue(folders, {.language = "de:en", .lang = "de_DE.UTF-8"}).has_value());
  EXPECT_FALSE(LoadUserCatalogue(folders, {.lang = "C.UTF-8"}).has_value());
  // The source texts are Japanese, so a Japanese user needs no catalogue.
  EXPECT_FALSE(LoadUserCatalogue(folders, {.lang = "ja_JP.UTF-8"}).has_value());
  EXPECT_FALSE(LoadUserCatalogue(folders, {.lang = "de_DE.UTF-8"}).has_value());
}

// Two catalogue folders as an installed program and one in the build tree
// see them: English installed; French, British English and a planted link in
// the build tree.
class CatalogueFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it made in place of the Xs.
    char pattern[] = "/tmp/orsel-catalogues-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    installed_ = root_ + "/installed";
    build_ = root_ + "/build";
    // The same English file stands in for every language, so only the chosen path can tell which
    // folder and language won.
    const std::string english = std::string(ORSEL_BUILD_LOCALE_DIR) + "/en/LC_MESSAGES/orsel.mo";
    Place(installed_ + "/en/LC_MESSAGES", english);
    Place(build_ + "/fr/LC_MESSAGES", english);
    Place(build_ + "/en_GB/LC_MESSAGES", english);
    // The link leads to a good catalogue, so German can be refused only for being a link.
    std::filesystem::create_directories(build_ + "/de/LC_MESSAGES");
    std::filesystem::create_symlink(english, build_ + "/de/LC_MESSAGES/orsel.mo");
  }
  // Removes the link itself, not the built catalogue it leads to.
  void TearDown() override { std::filesystem::remove_all(root_); }

  // copy_file throws when the target exists, so each folder can be filled only once.
  static void Place(const std::string& folder, const std::string& file) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, folder + "/orsel.mo");
  }

  std::string root_, installed_, build_;
};

TEST_F(CatalogueFoldersTest, LanguageFirstAcrossEveryFolder) {
  const std::vector<std::string> folders = {installed_, build_};
  const struct {
    const char* language;
    std::optional<std::string> chosen;
  } cases[] = {
      // French is asked for first: found in the second folder, it wins over
      // the English of the first.
      {"fr:en", build_ + "/fr/LC_MESSAGES/orsel.mo"},
      {"en:fr", installed_ + "/en/LC_MESSAGES/orsel.mo"},
      // A link is no catalogue: the next language is taken.
      {"de:en", installed_ + "/en/LC_MESSAGES/orsel.mo"},
      {"de", std::nullopt},
      {"ja:fr", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // LANG is French in all cases and a French catalogue exists, yet "de" alone finds nothing: the
    // list replaces LANG and does not add to it. "ja:fr" ends at Japanese, the language of the
    // sources, before French is reached.
    const LanguageEnvironment environment{.language = c.language, .lang = "fr_FR.UTF-8"};
    EXPECT_EQ(ChooseCatalogueFile(folders, environment), c.chosen);
    EXPECT_EQ(LoadUserCatalogue(folders, environment).has_value(), c.chosen.has_value());
  }
}

TEST_F(CatalogueFoldersTest, TakesTheFirstCandidateThereIsACatalogueFor) {
  const std::vector<std::string> folders = {installed_, build_};
  const struct {
    const char* lang;
    std::optional<std::string> chosen;
  } cases[] = {
      // The country's catalogue, in a later folder, over the language's.
      {"en_GB.UTF-8", build_ + "/en_GB/LC_MESSAGES/orsel.mo"},
      // No catalogue for the country: the language's.
      {"en_US.UTF-8", installed_ + "/en/LC_MESSAGES/orsel.mo"},
      {"de_DE.UTF-8", std::nullopt},
      {"C.UTF-8", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // With LANG alone, en_GB is looked for in every folder before en is. That is why the build
    // tree's en_GB wins over the installed en.
    EXPECT_EQ(ChooseCatalogueFile(folders, {.lang = c.lang}), c.chosen);
  }
}

TEST_F(CatalogueFoldersTest, ADamagedChoiceGivesTheSourceTexts) {
  const std::string french = build_ + "/fr/LC_MESSAGES/orsel.mo";
  // 20 bytes end inside the 28-byte header, so the file is still there to be chosen but cannot be
  // parsed.
  std::filesystem::resize_file(french, 20);
  const LanguageEnvironment environment{.language = "fr:en", .lang = "fr_FR.UTF-8"};
  // Choosing goes by the file being there, not by what it holds, so the damaged French is still
  // the answer.
  EXPECT_EQ(ChooseCatalogueFile({installed_, build_}, environment), french);
  EXPECT_FALSE(LoadUserCatalogue({installed_, build_}, environment).has_value())
      << "not the English of another folder either";
}

TEST(MessageCatalogueTest, PluralRulesPickTheForm) {
  struct Case {
    const char* pluralForms;
    std::vector<std::pair<unsigned long, std::size_t>> countsAndForms;
  };
  // In the three-form rule 21 takes form 0 (21%10 is 1, 21%100 is not 11), while 11 fails that
  // test and ends at form 2. 14 ends in 4, but 14%100 is neither below 10 nor at least 20, so it
  // takes form 2 as well; 22 takes form 1. In the last rule n/0 counts as 0 and does not trap: for
  // 2, !(n/0) is true and gives form 2.
  const Case cases[] = {
      {"", {{0, 0}, {1, 0}, {5, 0}}},
      {"Plural-Forms: nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
      {"Plural-Forms: nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}}},
      {"Plural-Forms: nplurals=2; plural=n>1;", {{0, 0}, {1, 0}, {2, 1}}},
      {"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2);",
       {{1, 0}, {21, 0}, {11, 2}, {3, 1}, {14, 2}, {22, 1}, {5, 2}}},
      {"Plural-Forms: nplurals=3; plural=n==1 ? 0 : !(n/0) ? 2 : 1;", {{1, 0}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pluralForms);
    const std::optional<PluralRule> rule = PluralRule::FromHeader(Header(c.pluralForms));
    ASSERT_TRUE(rule.has_value());
    for (const auto& [count, form] : c.countsAndForms) EXPECT_EQ(rule->FormOf(count), form) << count;
  }
  // A line that is there but broken gives no rule at all, not the single form of a header without
  // one: an open parenthesis, no forms, a ? without its colon, a count missing or not a number, a
  // variable other than n.
  for (const char* broken :
       {"Plural-Forms: nplurals=2; plural=(n != 1;", "Plural-Forms: nplurals=0; plural=0;",
        "Plural-Forms: nplurals=2; plural=n ? 1;", "Plural-Forms: plural=n;",
        "Plural-Forms: nplurals=x; plural=n;", "Plural-Forms: nplurals=2; plural=m;"}) {
    EXPECT_FALSE(PluralRule::FromHeader(Header(broken)).has_value()) << broken;
  }
  // The expression is well formed, so its depth alone is what refuses it. Without a bound, a
  // parser that calls itself for each parenthesis could run out of stack.
  const std::string deep =
      "Plural-Forms: nplurals=2; plural=" + std::string(10000, '(') + "n" + std::string(10000, ')') + ";";
  EXPECT_FALSE(PluralRule::FromHeader(Header(deep)).has_value()) << "nesting beyond the bound";
}

TEST(MessageCatalogueTest, GivesFormsAndLeavesOutWhatItLacks) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    // The entry with the empty source carries the plural rule, which the two Plural calls below
    // depend on.
    std::optional<MessageCatalogue> catalogue =
        MessageCatalogue::Parse(MoFile({{"", Header("Plural-Forms: nplurals=2; plural=(n != 1);\n")},
                                        {"認証", "Authenticate"},
                                        {"空", ""},
                                        {std::string("menu") + '\x04' + "認証", "In a context"},
                                        {kDays, std::string("%d day ") + '\0' + "%d days "}},
                                       bigEndian));
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->Singular("認証"), "Authenticate");
    EXPECT_EQ(catalogue->Singular("空"), std::nullopt) << "an empty translation is none";
    EXPECT_EQ(catalogue->Plural("%d 日 ", "%d 日 ", 1), "%d day ");
    // The rule gives form 1 for a count of 2, the part of the translation behind the NUL.
    EXPECT_EQ(catalogue->Plural("%d 日 ", "%d 日 ", 2), "%d days ");
    // A source with a context is written as context, byte 4, text. Such an entry is not found even
    // by its full key, and it leaves the plain text's translation alone.
    EXPECT_EQ(catalogue->Singular("menu\x04認証"), std::nullopt);
  }
}

TEST(MessageCatalogueTest, ADamagedFileIsNoCatalogue) {
  const std::string good = MoFile({{"", Header("")}, {"認証", "Authenticate"}});
  // Shows the undamaged file parses, so each failure below comes from its one damage.
  ASSERT_TRUE(MessageCatalogue::Parse(good).has_value());
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badRevision = good;
  // The revision is the word at bytes 4 to 7, its major part in the upper half: byte 6 set to 2
  // makes 0x00020000, major revision 2.
  badRevision[6] = 2;
  std::string hugeCount = good;
  // Byte 11 is the highest of the count, which becomes 0x7F000002. Times the eight bytes of a
  // table entry this no longer fits in 32 bits, so a check done in 32 bits could wrap round.
  hugeCount[11] = 0x7F;
  std::string offsetOut = good;
  offsetOut[28 + 8 + 7] = 0x7F;  // the second source's offset far beyond the end
  std::string noNul = good;
  // The last byte is the NUL behind the last translation; all lengths and offsets stay right.
  noNul.back() = 'x';
  const Case cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 19)},
      {"bad magic", badMagic},
      {"unknown major revision", badRevision},
      {"more entries than bytes", hugeCount},
      {"string offset beyond the end", offsetOut},
      {"string without its NUL", noNul},
      {"cut short", good.substr(0, good.size() - 3)},
  };
  for (const Case& c : cases) EXPECT_FALSE(MessageCatalogue::Parse(c.bytes).has_value()) << c.name;
}

TEST(MessageCatalogueTest, LoadsOnlyARegularFileNotThroughALink) {
  char pattern[] = "/tmp/orsel-catalogue-test-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string file = folder + "/orsel.mo";
  const std::string bytes = MoFile({{"", Header("")}, {"認証", "Authenticate"}});
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before it is loaded.
  std::ofstream(file, std::ios::binary) << bytes;
  const std::optional<LoadedCatalogue> loaded = LoadCatalogueFile(file);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->bytes, bytes) << "the bytes a toolkit is handed";
  EXPECT_EQ(loaded->catalogue.Singular("認証"), "Authenticate");
  // The link leads to the file that was just loaded, so what is refused is the link and not its
  // content.
  ASSERT_EQ(symlink(file.c_str(), (folder + "/link.mo").c_str()), 0);
  EXPECT_FALSE(LoadCatalogueFile(folder + "/link.mo").has_value());
  // A plain open for reading would wait for a writer that never comes, and the test would hang
  // here.
  ASSERT_EQ(mkfifo((folder + "/fifo.mo").c_str(), 0600), 0);
  EXPECT_FALSE(LoadCatalogueFile(folder + "/fifo.mo").has_value()) << "and without waiting on it";
  EXPECT_FALSE(LoadCatalogueFile(folder).has_value());
  EXPECT_FALSE(LoadCatalogueFile(folder + "/missing.mo").has_value());
  // rmdir removes only an empty folder, so the three files go first.
  for (const char* name : {"/orsel.mo", "/link.mo", "/fifo.mo"}) unlink((folder + name).c_str());
  rmdir(folder.c_str());
}

}  // namespace
}  // namespace orsel

// `orsel status`: the drive as the dialogs show it, and as one JSON object.
#include "cli/status_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli/texts.h"
#include "text/message_catalogue.h"

namespace cli {
namespace {

// 2026-12-16 08:00:00 UTC.
constexpr std::time_t kNow = 1797408000;

// Runs each test with the process's time zone set to Asia/Tokyo, so that local times in the
// expected output do not depend on the machine. Japan has no daylight saving, so the offset is
// +09:00 whatever the date. TZ belongs to the whole process, so whatever SetUp() changes
// TearDown() must put back.
class InTokyo : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Copied into a string because the setenv() below may overwrite or free what getenv() pointed
    // to.
    if (zone != nullptr) savedZone_ = zone;
    // Kept apart from the value: an empty TZ and an unset one mean different zones to the C
    // library, and savedZone_ is empty in both cases.
    hadZone_ = zone != nullptr;
    setenv("TZ", "Asia/Tokyo", 1);
    // Makes the C library read TZ again; localtime_r() is not required to do so by itself.
    tzset();
  }
  // Runs after a failed ASSERT_ as well, so a test that stops early still leaves the zone as it
  // found it.
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", savedZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string savedZone_;
  bool hadZone_ = false;
};

// Builds one table entry. The size is in sectors of 512 bytes, so 2048 of them make 1 MB and `n *
// 2048` reads as n MB.
orsel::AreaEntry Area(uint8_t type, uint64_t sectors) {
  orsel::AreaEntry entry;
  entry.SetAreaType(type);
  entry.SetSectorCount(sectors);
  return entry;
}

// A drive of 4096 MB with the given entries listed.
DriveState Drive(uint8_t lockByte, const std::vector<orsel::AreaEntry>& entries) {
  // Parts not set here keep their defaults; the tests rely on an erase period of 0 and on no time
  // flags being set.
  DriveState drive;
  drive.status.SetLockByte(lockByte);
  drive.areas.SetTotalSectors(4096ull * 2048);
  drive.areas.SetEntryCount(static_cast<uint8_t>(entries.size()));
  // The length has to agree with the entry count: 10 and 20 more for each entry, so 30 for one
  // area and 50 for two.
  drive.areas.SetDataLength(static_cast<uint16_t>(10 + 20 * entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) drive.areas.SetEntry(i, entries[i]);
  // The drive's clock is in UTC: 07:30:05 here is expected as 16:30:05+09:00 in Tokyo.
  drive.time.SetClock(2026, 12, 16, 7, 30, 5);
  return drive;
}

// The drive most tests start from: unlocked, 2048 MB normal and 1024 MB protected, which leaves
// 4096 - 2048 - 1024 = 1024 MB free. With 90061 of its 259200 seconds elapsed, 169139 remain.
DriveState ConfiguredDrive() {
  DriveState drive = Drive(0x04, {Area(orsel::AreaEntry::kNormalArea, 2048ull * 2048),
                                  Area(orsel::AreaEntry::kProtectedArea, 1024ull * 2048)});
  drive.time.SetErasePeriodSeconds(3 * 86400);
  drive.time.SetElapsedSeconds(90061);  // 1 day 1 hour 1 minute 1 second
  return drive;
}

// Compares the whole string, so the order of the fields, the absence of spaces and the closing
// newline are all part of what scripts are promised. Adding or moving a field means changing this
// text.
TEST_F(InTokyo, JsonOfAConfiguredDriveHasEveryFieldInItsPlace) {
  EXPECT_EQ(
      StatusJson(ConfiguredDrive(), kNow),
      "{\"formatVersion\":1,\"lockState\":4,\"lockStateName\":\"unlocked\",\"level2PasswordSet\":false,"
      "\"totalMegabytes\":4096,\"totalBytes\":4294967296,\"freeMegabytes\":1024,\"freeBytes\":1073741824,"
      "\"areas\":[{\"type\":\"normal\",\"megabytes\":2048,\"bytes\":2147483648},"
      "{\"type\":\"protected\",\"megabytes\":1024,\"bytes\":1073741824}],"
      "\"driveClock\":\"2026-12-16T16:30:05+09:00\",\"clockValid\":true,\"erasePeriodSeconds\":259200,"
      "\"remainingSeconds\":169139,\"expired\":false}\n");
}

// Checks only the fragments that each state alters. Most span neighbouring fields or include a
// comma or brace, which pins where a value ends: `"lockState":0,` cannot match a longer number.
TEST_F(InTokyo, JsonFollowsTheDriveState) {
  struct Case {
    const char* what;
    DriveState drive;
    std::vector<std::string> fragments;
  };
  // An area of kUnallocated sectors has no size to report: it is marked `unallocated` in place of
  // megabytes and bytes, and the whole 4096 MB counts as free.
  DriveState unconfigured =
      Drive(0x00, {Area(orsel::AreaEntry::kNormalArea, orsel::AreaEntry::kUnallocated)});
  // With a period of 0 the remaining time is null, not 0, even though 90061 seconds have elapsed;
  // a 0 would read as erasure being due.
  DriveState erasureOff = ConfiguredDrive();
  erasureOff.time.SetErasePeriodSeconds(0);
  DriveState expired = ConfiguredDrive();
  // Four days elapsed of a three-day period: the remainder is held at 0 and does not go negative
  // or wrap round.
  expired.time.SetElapsedSeconds(4 * 86400);
  expired.time.SetTimeFlags(orsel::TimeStatus::kExpiredBit);
  // The flag alone turns the clock into null, although the date and time set by Drive() are still
  // good ones.
  DriveState clockInvalid = ConfiguredDrive();
  clockInvalid.time.SetTimeFlags(orsel::TimeStatus::kClockInvalidBit);
  // The opposite case: no flag is set, but month 13 cannot be converted. The clock is null while
  // clockValid stays true, since that field repeats only what the drive says.
  DriveState clockUnconvertible = ConfiguredDrive();
  clockUnconvertible.time.SetClock(2026, 13, 1, 0, 0, 0);
  // Lock byte 0x45 holds two facts: state 5 in its low bits and, in 0x40, that a level 2 password
  // is set. Area type 0x41 has no name, so it is printed in hexadecimal.
  DriveState lostWithLevel2 = Drive(0x45, {Area(0x41, 2048)});
  const std::vector<Case> cases{
      {"unconfigured",
       unconfigured,
       {"\"lockState\":0,", "\"areas\":[{\"type\":\"normal\",\"unallocated\":true}]",
        "\"freeMegabytes\":4096,", "\"erasePeriodSeconds\":0,\"remainingSeconds\":null,"}},
      {"erasure off", erasureOff, {"\"erasePeriodSeconds\":0,\"remainingSeconds\":null,\"expired\":false}"}},
      {"expired", expired, {"\"remainingSeconds\":0,\"expired\":true}"}},
      {"clock invalid", clockInvalid, {"\"driveClock\":null,\"clockValid\":false,"}},
      {"month 13", clockUnconvertible, {"\"driveClock\":null,\"clockValid\":true,"}},
      {"lost, level 2 set, odd area type",
       lostWithLevel2,
       {"\"lockState\":5,\"lockStateName\":\"lost\",\"level2PasswordSet\":true,",
        "[{\"type\":\"0x41\",\"megabytes\":1,\"bytes\":1048576}]"}},
  };
  for (const Case& c : cases) {
    const std::string json = StatusJson(c.drive, kNow);
    for (const std::string& fragment : c.fragments)
      EXPECT_NE(json.find(fragment), std::string::npos) << c.what << ": " << fragment << " in " << json;
  }
}

// States 0 and 1 share a word, and values past 5 must still give one. A script may compare these
// words, so they are fixed and do not follow the user's language.
TEST(LockStateName, OneFixedWordPerStateAndOneForEveryOther) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "open"},     {1, "open"}, {2, "level2-locked"}, {3, "locked"},
      {4, "unlocked"}, {5, "lost"}, {6, "unknown"},       {0x3F, "unknown"},
  };
  for (const auto& [state, name] : cases)
    EXPECT_STREQ(LockStateName(static_cast<orsel::LockState>(state)), name) << int{state};
}

// The third drive has good status and areas as well as an error, which shows that a non-empty
// error decides: only the index and the error are printed. The quotes in it stay bare in the text
// and are escaped in the JSON.
TEST_F(InTokyo, ListGivesEachDriveByItsIndexAndOneUnreadWithItsError) {
  const std::vector<ListedDrive> drives{
      {0, Drive(0x00, {Area(orsel::AreaEntry::kNormalArea, orsel::AreaEntry::kUnallocated)}).status,
       Drive(0x00, {Area(orsel::AreaEntry::kNormalArea, orsel::AreaEntry::kUnallocated)}).areas, ""},
      {1, ConfiguredDrive().status, ConfiguredDrive().areas, ""},
      {2, ConfiguredDrive().status, ConfiguredDrive().areas, "read \"failed\""},
  };
  EXPECT_EQ(ListText(drives),
            "0  0 (認証不要)  合計容量 4096MB\n1  4 (アンロック)  合計容量 4096MB\n2  read \"failed\"\n");
  EXPECT_EQ(ListJson(drives),
            "{\"formatVersion\":1,\"drives\":["
            "{\"index\":0,\"lockState\":0,\"lockStateName\":\"open\",\"totalMegabytes\":4096,"
            "\"totalBytes\":4294967296},"
            "{\"index\":1,\"lockState\":4,\"lockStateName\":\"unlocked\",\"totalMegabytes\":4096,"
            "\"totalBytes\":4294967296},"
            "{\"index\":2,\"error\":\"read \\\"failed\\\"\"}]}\n");
  // With no drives the array is still there, empty, so a script can loop over it without a special
  // case.
  EXPECT_EQ(ListJson({}), "{\"formatVersion\":1,\"drives\":[]}\n");
}

// What a real JSON reader makes of the drives' errors in `json`: the texts,
// each ended by a record separator, or why it could not.
std::string ErrorsAsJsonReaderSeesThem(const std::string& json) {
  // A writable array, because mkstemp() replaces the X's in place; the final name is then used for
  // the command and for unlink().
  char path[] = "/tmp/orsel-json-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "(mkstemp)";
  // A short write counts as a failure too, as the reader would otherwise be blamed for a truncated
  // document.
  const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
  close(fd);
  std::string seen = written ? "" : "(write)";
  // Python turns `\x1e` into the separator itself. The path needs no quoting, as mkstemp() fills
  // it in with letters and digits only, and `2>&1` brings a traceback into the result, where a
  // failed comparison shows it.
  const std::string command = std::string(
                                  "PYTHONIOENCODING=utf-8 python3 -c 'import json, sys; "
                                  "sys.stdout.write(\"\".join(d[\"error\"] + \"\\x1e\" for d in "
                                  "json.load(open(sys.argv[1]))[\"drives\"]))' ") +
                              path + " 2>&1";
  // NOLINTNEXTLINE(cert-env33-c): a fixed command on the test's own file
  FILE* reader = written ? popen(command.c_str(), "r") : nullptr;
  if (reader != nullptr) {
    // Appended by length and not as a C string, because one of the texts contains a NUL.
    char chunk[256];
    std::size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, reader)) > 0) seen.append(chunk, got);
    // A non-zero exit means Python could not parse or print the document; the prefix keeps such
    // output from passing for a text.
    if (pclose(reader) != 0) seen = "(not JSON) " + seen;
  }
  unlink(path);
  return seen;
}

// A failure's text goes into JSON whatever it holds (a translation, a
// library's message): every character JSON cannot carry as it is escaped,
// the rest left alone, so that a reader gets the text back.
TEST(Json, StringsAreEscapedSoThatAReaderGetsTheTextBack) {
  const struct {
    const char* what;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"a backslash", "C:\\drive\\", R"("C:\\drive\\")"},
      {"a backslash before a letter JSON escapes", "\\n \\u0041", R"("\\n \\u0041")"},
      {"a backslash before a quote", "\\\"", R"("\\\"")"},
      {"quotes", "\"a\"", R"("\"a\"")"},
      {"control characters", std::string("\t\r\x01\x1f\0", 5), R"("\u0009\u000d\u0001\u001f\u0000")"},
      {"DEL and text beyond ASCII as they are", "\x7f/読めません", "\"\x7f/読めません\""},
  };
  // Each text is checked twice: alone against its exact escaped form, then together with the
  // others through a real parser. None of the texts contains the separator 0x1e, so the joined
  // strings can match only if each text came back whole.
  std::vector<ListedDrive> drives;
  std::string texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ListJson({{7, {}, {}, c.text}}),
              "{\"formatVersion\":1,\"drives\":[{\"index\":7,\"error\":" + c.escaped + "}]}\n");
    drives.push_back({static_cast<uint32_t>(drives.size()), {}, {}, c.text});
    texts += c.text + "\x1e";
  }
  // One reader for all: starting one takes long.
  EXPECT_EQ(ErrorsAsJsonReaderSeesThem(ListJson(drives)), texts);
}

// The remaining 169139 seconds are 1 day, 22 hours, 58 minutes and 59 seconds; this line drops the
// seconds and does not round up. Disks are numbered from 1, unlike the drive indexes of the list.
TEST_F(InTokyo, TextShowsWhatTheDialogsShow) {
  EXPECT_EQ(StatusText(ConfiguredDrive(), kNow),
            "ロック状態: 4 (アンロック)\n"
            "L2パスワード: 未設定\n"
            "合計容量 4096MB\n"
            "空き容量 1024MB\n"
            "Disk1  通常領域  2048MB\n"
            "Disk2  保護領域  1024MB\n"
            "ドライブ時刻: 2026/12/16 16:30:05\n"
            "自動消去期間: 3 日\n"
            "残り時間: 1 日 22 時間 58 分\n");
}

TEST_F(InTokyo, TextOfAnUnconfiguredDriveWithAnInvalidClockAndOfAnExpiredOne) {
  DriveState unconfigured =
      Drive(0x03, {Area(orsel::AreaEntry::kNormalArea, orsel::AreaEntry::kUnallocated)});
  unconfigured.time.SetTimeFlags(orsel::TimeStatus::kClockInvalidBit);
  const std::string text = StatusText(unconfigured, kNow);
  EXPECT_NE(text.find("ロック状態: 3 (パスワード認証待ち)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Disk1  空き領域  全セクタ\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ドライブ時刻: 時刻が不正です。\n"), std::string::npos) << text;
  EXPECT_NE(text.find("自動消去期間: なし\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("残り時間"), std::string::npos) << "no remaining time without a period: " << text;

  // Only 90061 of 259200 seconds have elapsed here, so it is the drive's flag, not the arithmetic,
  // that makes the text say expired.
  DriveState expired = ConfiguredDrive();
  expired.time.SetTimeFlags(orsel::TimeStatus::kExpiredBit);
  EXPECT_NE(StatusText(expired, kNow).find("残り時間: 期限切れ\n"), std::string::npos);
}

// The period as the drive holds it, whoever wrote it: the dialog's rounding
// to days or minutes is for its controls, never for a report.
TEST_F(InTokyo, ErasePeriodIsExactToTheSecondInJapaneseAndEnglish) {
  std::string path = ORSEL_BUILD_LOCALE_DIR;
  path += "/en/LC_MESSAGES/orsel.mo";
  // Must outlive the loop below, which hands out a pointer into it; the ASSERT stops the test
  // before an absent catalogue is dereferenced.
  const std::optional<orsel::LoadedCatalogue> english = orsel::LoadCatalogueFile(path);
  ASSERT_TRUE(english.has_value());
  // Units that are zero are left out: 60000 seconds are 16 hours 40 minutes, with no days or
  // seconds. The largest value is 49710 days and 23295 seconds, that is 6 h 28 min 15 s. English
  // puts a no-break space between number and unit, an ordinary one between units.
  const struct {
    uint32_t seconds;
    const char* japanese;
    const char* english;
  } cases[] = {
      {0, "なし", "off"},
      {59, "59 秒", "59\u00a0s"},
      {60, "1 分", "1\u00a0min"},
      {86'399, "23 時間 59 分 59 秒", "23\u00a0h 59\u00a0min 59\u00a0s"},
      {86'400, "1 日", "1\u00a0day"},
      {60'000, "16 時間 40 分", "16\u00a0h 40\u00a0min"},
      {90'061, "1 日 1 時間 1 分 1 秒", "1\u00a0day 1\u00a0h 1\u00a0min 1\u00a0s"},
      {30 * 86'400, "30 日", "30\u00a0days"},
      {9999 * 86'400, "9999 日", "9999\u00a0days"},
      {UINT32_MAX, "49710 日 6 時間 28 分 15 秒", "49710\u00a0days 6\u00a0h 28\u00a0min 15\u00a0s"},
  };
  for (const auto& c : cases) {
    DriveState drive = ConfiguredDrive();
    drive.time.SetErasePeriodSeconds(c.seconds);
    for (const auto& [translator, expected] :
         {std::pair<const orsel::Translator*, const char*>{nullptr, c.japanese},
          {&english->catalogue, c.english}}) {
      // The translator is global state: nullptr gives the Japanese source texts.
      orsel::UseTranslator(translator);
      const std::string text = StatusText(drive, kNow);
      // The label is translated under the same translator as the report. The closing newline makes
      // the match exact, or "1 day" would also be found in "1 day 1 h".
      const std::string line = Translate(texts::kErasePeriodLabel) + expected + "\n";
      EXPECT_NE(text.find(line), std::string::npos) << c.seconds << ": " << line << "in\n" << text;
      // The JSON is for scripts: seconds, whatever the language.
      EXPECT_NE(StatusJson(drive, kNow).find("\"erasePeriodSeconds\":" + std::to_string(c.seconds) + ","),
                std::string::npos);
    }
    // Later tests expect Japanese, and the catalogue is destroyed when this test ends, so no
    // pointer to it may stay in use.
    orsel::UseTranslator(nullptr);
  }
}

}  // namespace
}  // namespace cli

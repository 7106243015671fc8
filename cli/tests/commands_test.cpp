// The commands against the scripted library: which gate refuses what, with
// which text and exit status, and which calls reach the drive.
#include "cli/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "auth/rules/authentication.h"
#include "cli/raw_report.h"
#include "cli/texts.h"
#include "device/area_table.h"
#include "device/device_error.h"
#include "device/device_status.h"
#include "device/drive_discovery.h"
#include "device/time_status.h"
#include "orselctrl/testing/fake_orselctrl.h"
#include "settings/rules/clock_setting.h"
#include "settings/rules/password_rules.h"

namespace cli {
namespace {

// A notice the rules made is translated already: it is shown, never looked up.
static_assert(!std::is_invocable_v<decltype(&Translate), std::string>);

using orsel::fake::Op;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Answers commands from its fields and records what they say, ask and wait for. Messages are what
// would go to standard error, one entry per call; data is standard output joined into one string,
// so its exact bytes can be compared. Assigning a fresh ScriptedConsole clears both scripts and
// records between the rounds of a loop.
class ScriptedConsole : public Console {
 public:
  std::vector<std::string> messages;
  std::string data;
  std::deque<std::u16string> passwords;  // answered in order; kEnd once none is left
  // Decides how often unlock asks for a password: up to three times when true, once when false.
  bool interactive = false;
  // Empty means there is nobody to ask, false a question that was declined. Reset ends with a
  // different exit status for each.
  std::optional<bool> confirmation;
  std::vector<std::string> questions;
  std::vector<std::chrono::milliseconds> pauses;

  void Message(std::string_view text) override { messages.emplace_back(text); }
  void Data(std::string_view text) override { data += text; }
  bool PasswordsInteractive() const override { return interactive; }
  // Hands out each password once and takes it off the queue, so what is left tells a test how many
  // were asked for. Several tests script one password too many and check that it stays.
  SecretLine ReadPassword(const char*, orsel::SecretText& password) override {
    // front and pop_front on an empty deque are undefined, so the empty queue has to be dealt with
    // first.
    if (passwords.empty()) return SecretLine::kEnd;
    password.Assign(passwords.front());
    passwords.pop_front();
    return SecretLine::kRead;
  }
  std::vector<std::string> askPrompts;
  // What the agent ends with once the passwords are used up.
  SecretLine askEnd = SecretLine::kEnd;
  // Draws on the same queue as ReadPassword. The prompt is recorded before the queue is looked at,
  // so an ask that ends without a password still counts as one. The time limit is not recorded.
  SecretLine AskPassword(const char* prompt, std::optional<uint32_t>, orsel::SecretText& password) override {
    askPrompts.emplace_back(prompt);
    if (passwords.empty()) return askEnd;
    return ReadPassword(prompt, password);
  }
  std::optional<bool> Confirm(std::string_view question) override {
    questions.emplace_back(question);
    return confirmation;
  }
  // A fixed time, so no result depends on when the tests run.
  std::time_t Now() const override { return 1797408000; }
  // Records the wait instead of sleeping, so the tests can check the pauses without spending them.
  void Pause(std::chrono::milliseconds duration) override { pauses.push_back(duration); }
};

// The lock bytes used below: 0x00 is an open drive, 0x03 a locked one, 0x04 one already unlocked,
// 0x05 a lost one, and 0x44 is 0x04 with a level-2 password set.
orsel::DeviceStatus StatusWithLockByte(uint8_t lockByte) {
  orsel::DeviceStatus status;
  status.SetLockByte(lockByte);
  return status;
}

// Two tables for a drive of 4096 MB, at 2048 sectors to the megabyte. Configured, it has two areas
// of 2048 MB each, the second one protected; otherwise a single unallocated entry. The total is
// the same in both, so capacity texts do not differ.
orsel::AreaTable Table(bool configured) {
  orsel::AreaTable table;
  table.SetTotalSectors(4096ull * 2048);
  orsel::AreaEntry first;
  if (configured) {
    table.SetEntryCount(2);
    table.SetDataLength(50);
    first.SetSectorCount(2048ull * 2048);
    orsel::AreaEntry second;
    second.SetAreaType(orsel::AreaEntry::kProtectedArea);
    second.SetSectorCount(2048ull * 2048);
    table.SetEntry(1, second);
  } else {
    table.SetEntryCount(1);
    table.SetDataLength(30);
    first.SetSectorCount(orsel::AreaEntry::kUnallocated);
  }
  table.SetEntry(0, first);
  return table;
}

// Leaves the other fields at their defaults. The commands read such a clock as valid: the
// set-clock test gets no repair notice from it.
orsel::TimeStatus PeriodOf(uint32_t seconds) {
  orsel::TimeStatus time;
  time.SetErasePeriodSeconds(seconds);
  return time;
}

// A drive the library answers for: its lock byte and whether it is configured.
void ScriptDrive(uint8_t lockByte, bool configured, uint32_t periodSeconds = 0) {
  // Defaults answer whatever has no queued reply, so a test can queue one odd answer and leave the
  // rest to these. The number of drives is not set here; a test that wants several sets
  // kSearchDevices itself.
  orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockByte(lockByte)));
  orsel::fake::SetDefault(Op::kGetAreaInfos, orsel::fake::Succeed(Table(configured)));
  orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(PeriodOf(periodSeconds)));
}

// The failure a wrong password brings: queued for kAuthenticate, it makes unlock end with
// kWrongPassword.
const auto kWrongPassword = orsel::ErrorInfo::FromSense(orsel::kSenseIllegalRequest, 0x74, 0x40);

// gtest builds a new fixture for each test, so no console record passes from one test to the next.
// Loops inside a test do not get that, so they reset the fake and assign a new console themselves.
class Commands : public ::testing::Test {
 protected:
  orsel::fake::ScopedFake fake_;
  ScriptedConsole console_;
};

// Runs three commands into the same three failures of start-up. Exit status and messages must be
// the same for all of them, with no output and no read of the areas, which would come after the
// drive's status.
TEST_F(Commands, DriveCountAndStatusFailuresEndEveryCommandBeforeItsWork) {
  const orsel::ErrorInfo statusError = orsel::ErrorInfo::FromCode(21);
  const struct {
    const char* what;
    orsel::fake::Reply search;
    // Empty where the drive count already ends the command, before any status is read.
    std::optional<orsel::fake::Reply> status;
    orsel::ExitStatus exit;
    std::vector<std::string> messages;
  } cases[] = {
      {"no drive",
       orsel::fake::Returns(0),
       {},
       orsel::ExitStatus::kNoDrive,
       {"Orselドライブが見つかりません。"}},
      // The dialogs' text, then how orsel picks one.
      {"two drives",
       orsel::fake::Returns(2),
       {},
       orsel::ExitStatus::kNoDrive,
       {"Orselドライブを１台のみ接続して下さい。", Translate(texts::kChooseDrive)}},
      {"status unreadable",
       orsel::fake::Returns(1),
       orsel::fake::Fail(statusError),
       orsel::ExitStatus::kRefused,
       {orsel::DeviceErrorText(statusError)}},
  };
  for (Command command : {Command::kStatus, Command::kUnlock, Command::kSetClock}) {
    for (const auto& c : cases) {
      // Comes first in each round, so a reply left in a queue cannot answer the next case.
      orsel::fake::Reset();
      console_ = ScriptedConsole{};
      orsel::fake::Queue(Op::kSearchDevices, c.search);
      if (c.status) orsel::fake::Queue(Op::kGetDeviceStatus, *c.status);
      EXPECT_EQ(RunCommand({.command = command}, console_), c.exit) << c.what;
      EXPECT_EQ(console_.messages, c.messages) << c.what;
      EXPECT_THAT(console_.data, IsEmpty());
      EXPECT_THAT(orsel::fake::CallsTo(Op::kGetAreaInfos), IsEmpty()) << c.what;
    }
  }
}

// --drive reaches the handle request of every command, whatever the count.
TEST_F(Commands, DriveIndexPicksThatDriveForEveryCommandAndAMissingOneIsNoDrive) {
  // Index 2 is the last of three drives in the first half and one past the end of two in the
  // second. There the index is checked against the count, so no handle may be requested at all.
  for (Command command : {Command::kStatus, Command::kUnlock, Command::kSetClock}) {
    orsel::fake::Reset();
    // unlock needs a locked drive to have any work, set-clock runs on an unlocked one; each is to
    // end in kDone.
    ScriptDrive(command == Command::kUnlock ? 0x03 : 0x04, true);
    console_ = ScriptedConsole{};
    console_.passwords = {u"right"};
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(3));
    EXPECT_EQ(RunCommand({.command = command, .drive = 2}, console_), orsel::ExitStatus::kDone)
        << CommandName(command);
    // Exactly one request, so no other drive was opened on the way; the ASSERT also guards the
    // access to the first element below.
    ASSERT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle).size(), 1u) << CommandName(command);
    EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle)[0].args, std::vector<uint32_t>{2});

    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(2));
    EXPECT_EQ(RunCommand({.command = command, .drive = 2}, console_), orsel::ExitStatus::kNoDrive);
    EXPECT_THAT(console_.messages, ElementsAre(Translate(texts::kNoSuchDrive) + ": 2"));
    EXPECT_THAT(orsel::fake::CallsTo(Op::kGetDeviceHandle), IsEmpty());
  }
}

TEST_F(Commands, AskPasswordAsksNothingOfAnUnlockedDriveAndOtherwiseUpToItsTries) {
  // With --ask-password an unlocked drive is a success and the agent is not started. Plain unlock
  // refuses the same drive, as a later test shows.
  ScriptDrive(0x04, true);
  console_.passwords = {u"never asked"};
  EXPECT_EQ(RunCommand({.command = Command::kUnlock, .askPassword = true}, console_),
            orsel::ExitStatus::kDone);
  EXPECT_THAT(console_.askPrompts, IsEmpty());
  EXPECT_THAT(console_.messages, ElementsAre(Translate(texts::kAlreadyUnlocked)));

  const struct {
    std::optional<uint32_t> tries;
    std::size_t asked;
  } cases[] = {{std::nullopt, 3}, {1, 1}, {5, 5}};
  for (const auto& c : cases) {
    orsel::fake::Reset();
    ScriptDrive(0x03, true);
    orsel::fake::SetDefault(Op::kAuthenticate, orsel::fake::Fail(kWrongPassword));
    console_ = ScriptedConsole{};
    // Six passwords for at most five tries, so it is the limit that ends the loop and not an empty
    // queue. Without --tries the limit is 3.
    console_.passwords = {u"1", u"2", u"3", u"4", u"5", u"6"};
    EXPECT_EQ(RunCommand({.command = Command::kUnlock, .askPassword = true, .tries = c.tries}, console_),
              orsel::ExitStatus::kWrongPassword);
    // Each is also true of an empty list, so only the count on the next line shows that the agent
    // was asked.
    EXPECT_THAT(console_.askPrompts, ::testing::Each(Translate(texts::kAskPasswordPrompt)));
    EXPECT_EQ(console_.askPrompts.size(), c.asked);
    EXPECT_EQ(orsel::fake::CallsTo(Op::kAuthenticate).size(), c.asked);
  }

  // The agent gives nothing, in time or at all: a usage error that says
  // which, nothing counted on the drive.
  const struct {
    SecretLine end;
    orsel::SourceText said;
  } endings[] = {
      {SecretLine::kEnd, texts::kAskPasswordFailed},
      {SecretLine::kTimedOut, texts::kAskPasswordTimedOut},
      {SecretLine::kTooLong, texts::kPasswordTooLong},
  };
  for (const auto& ending : endings) {
    orsel::fake::Reset();
    ScriptDrive(0x03, true);
    console_ = ScriptedConsole{};
    // No password is scripted, so the first ask already returns this ending. One prompt and no
    // authentication show that the agent is not asked a second time and that no attempt reaches
    // the drive.
    console_.askEnd = ending.end;
    EXPECT_EQ(RunCommand({.command = Command::kUnlock, .askPassword = true, .timeoutSeconds = 5}, console_),
              orsel::ExitStatus::kUsage);
    EXPECT_THAT(console_.messages, ElementsAre(Translate(ending.said)));
    EXPECT_EQ(console_.askPrompts.size(), 1U);
    EXPECT_THAT(orsel::fake::CallsTo(Op::kAuthenticate), IsEmpty());
  }
}

// The 600 seconds and the lock byte come from different library calls, so finding both in the
// output shows that each record reached the JSON.
TEST_F(Commands, StatusWritesTheDriveToStandardOutput) {
  ScriptDrive(0x03, true, 600);
  EXPECT_EQ(RunCommand({.command = Command::kStatus, .json = true}, console_), orsel::ExitStatus::kDone);
  EXPECT_THAT(console_.messages, IsEmpty());
  EXPECT_THAT(console_.data, ::testing::StartsWith("{\"formatVersion\":1,\"lockState\":3,"));
  EXPECT_THAT(console_.data, ::testing::HasSubstr("\"erasePeriodSeconds\":600,"));
}

// --raw reads every record, also after one failed, and shows in place of
// each failed one the error record of its failure; it ends as status would.
TEST_F(Commands, RawStatusShowsEveryRecordReadAndTheErrorRecordOfEachFailure) {
  orsel::DeviceStatus status = StatusWithLockByte(0x03);
  status.data()[0] = 0x5a;  // reserved, shown as it came
  const orsel::AreaTable areas = Table(true);
  orsel::AreaTable damaged = Table(true);
  // The two areas of Table(true) hold 2048 * 2048 sectors each, far beyond a total of 1000, so the
  // sizes no longer add up.
  damaged.SetTotalSectors(1000);
  const orsel::TimeStatus time = PeriodOf(60000);
  const orsel::ErrorInfo notReady = orsel::ErrorInfo::FromSense(orsel::kSenseNotReady, 0x04, 0x00);
  const orsel::ErrorInfo io = orsel::ErrorInfo::FromCode(5);
  // The expected output is built with the same raw formatters the command uses. The test therefore
  // settles which records appear and in which order, not how one is laid out.
  const std::string shownStatus = RawDeviceStatus(status);
  const std::string shownTime = RawTimeStatus(time);
  const struct {
    const char* what;
    // The call that fails, if one does; error is used only then.
    std::optional<Op> failing;
    orsel::ErrorInfo error;
    bool damagedTable;
    std::string data;
    orsel::ExitStatus exit;
    std::vector<std::string> messages;
  } cases[] = {
      {"all read",
       {},
       {},
       false,
       shownStatus + "\n" + RawAreaTable(areas) + "\n" + shownTime,
       orsel::ExitStatus::kDone,
       {}},
      {"status unreadable",
       Op::kGetDeviceStatus,
       io,
       false,
       RawErrorInfo(io, "ORSEL_GetDeviceStatus") + "\n" + RawAreaTable(areas) + "\n" + shownTime,
       orsel::ExitStatus::kRefused,
       {orsel::DeviceErrorText(io)}},
      {"areas unreadable",
       Op::kGetAreaInfos,
       notReady,
       false,
       shownStatus + "\n" + RawErrorInfo(notReady, "ORSEL_GetAreaInfos") + "\n" + shownTime,
       orsel::ExitStatus::kRefused,
       {orsel::DeviceErrorText(notReady)}},
      {"time unreadable",
       Op::kGetTimeStatus,
       io,
       false,
       shownStatus + "\n" + RawAreaTable(areas) + "\n" + RawErrorInfo(io, "ORSEL_GetTimeStatus"),
       orsel::ExitStatus::kRefused,
       {orsel::DeviceErrorText(io)}},
      // Status refuses to show it; its bytes are what a report needs most.
      {"damaged table",
       {},
       {},
       true,
       shownStatus + "\n" + RawAreaTable(damaged) + "\n" + shownTime,
       orsel::ExitStatus::kRefused,
       {Translate(texts::kDamagedAreaTable)}},
  };
  for (const auto& c : cases) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    orsel::fake::SetDefault(Op::kGetDeviceStatus, orsel::fake::Succeed(status));
    orsel::fake::SetDefault(Op::kGetAreaInfos, orsel::fake::Succeed(c.damagedTable ? damaged : areas));
    orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(time));
    // Has to follow the three defaults, as it replaces the one of the failing call. A default and
    // not a queued reply, so the call fails however often it is made.
    if (c.failing) orsel::fake::SetDefault(*c.failing, orsel::fake::Fail(c.error));
    EXPECT_EQ(RunCommand({.command = Command::kStatus, .raw = true}, console_), c.exit) << c.what;
    EXPECT_EQ(console_.data, c.data) << c.what;
    EXPECT_EQ(console_.messages, c.messages) << c.what;
    // Reads only: nothing the drive could count as an access or a change.
    for (const orsel::fake::Call& call : orsel::fake::Calls())
      EXPECT_THAT(call.op, ::testing::AnyOf(Op::kSearchDevices, Op::kGetDeviceHandle, Op::kGetDeviceStatus,
                                            Op::kGetAreaInfos, Op::kGetTimeStatus, Op::kGetErrorInfo))
          << c.what << ": " << call.name;
  }
  // The error record shown is the failure's own bytes.
  EXPECT_THAT(RawErrorInfo(notReady, "ORSEL_GetAreaInfos"), ::testing::HasSubstr("\n0004  02 "));

  // No drive, no record: the exit status of status.
  orsel::fake::Reset();
  // Here start-up finds no drive, so not even an error record is written.
  console_ = ScriptedConsole{};
  orsel::fake::Queue(Op::kSearchDevices, orsel::fake::Returns(0));
  EXPECT_EQ(RunCommand({.command = Command::kStatus, .raw = true}, console_), orsel::ExitStatus::kNoDrive);
  EXPECT_THAT(console_.data, IsEmpty());
}

// One drive of three can be read. The other two stay in the list with their errors, so there is
// nothing on standard error, but the command still ends in kRefused.
TEST_F(Commands, ListNamesEveryDriveTheLibraryReportsAndWhyOneCouldNotBeRead) {
  const orsel::ErrorInfo statusError = orsel::ErrorInfo::FromCode(21);
  const std::string noHandle = Translate(orsel::DiscoveryMessage(orsel::DiscoveryOutcome::kNoHandle));
  const std::string unreadable = "SCSIコマンドのエラーが発生しました。 ERROR: 21";
  for (const bool json : {false, true}) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    ScriptDrive(0x03, true);
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(3));
    // Drive 1 gets no handle, drive 2's status cannot be read.
    for (uint32_t handle : {1u, 0u, 3u})
      orsel::fake::Queue(Op::kGetDeviceHandle, orsel::fake::Returns(handle));
    // Two status replies are enough for three drives: drive 1 got no handle, so its status is not
    // read and the second reply goes to drive 2.
    orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockByte(0x03)));
    orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Fail(statusError));
    EXPECT_EQ(RunCommand({.command = Command::kList, .json = json}, console_), orsel::ExitStatus::kRefused);
    EXPECT_THAT(console_.messages, IsEmpty());
    if (json) {
      // 4096 MB are 4294967296 bytes, one more than 32 bits can hold, so this also shows that the
      // bytes are counted in 64.
      EXPECT_EQ(console_.data,
                "{\"formatVersion\":1,\"drives\":[{\"index\":0,\"lockState\":3,\"lockStateName\":\"locked\","
                "\"totalMegabytes\":4096,\"totalBytes\":4294967296},{\"index\":1,\"error\":\"" +
                    noHandle + "\"},{\"index\":2,\"error\":\"" + unreadable + "\"}]}\n");
    } else {
      EXPECT_THAT(console_.data, ::testing::EndsWith("\n1  " + noHandle + "\n2  " + unreadable + "\n"));
      EXPECT_THAT(console_.data, ::testing::StartsWith("0  3 ("));
    }
  }
}

// Every drive the library finds, by its index, as text or JSON on standard
// output; nothing said on standard error.
TEST_F(Commands, ListWritesEveryDriveByItsIndexToStandardOutput) {
  // The two drives differ in lock state, so replies given to the wrong index would show: the first
  // is open, the second locked. Each round queues its replies anew, since the one before has used
  // them up.
  for (const bool json : {false, true}) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(2));
    orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockByte(0x00)));
    orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockByte(0x03)));
    orsel::fake::Queue(Op::kGetAreaInfos, orsel::fake::Succeed(Table(false)));
    orsel::fake::Queue(Op::kGetAreaInfos, orsel::fake::Succeed(Table(true)));

    EXPECT_EQ(RunCommand({.command = Command::kList, .json = json}, console_), orsel::ExitStatus::kDone);
    EXPECT_THAT(console_.messages, IsEmpty());
    const std::vector<orsel::fake::Call> handles = orsel::fake::CallsTo(Op::kGetDeviceHandle);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[0].args, std::vector<uint32_t>{0});
    EXPECT_EQ(handles[1].args, std::vector<uint32_t>{1});
    if (json) {
      EXPECT_THAT(console_.data, ::testing::StartsWith("{\"formatVersion\":1,\"drives\":[{\"index\":0,"
                                                       "\"lockState\":0,\"lockStateName\":\"open\","));
      EXPECT_THAT(console_.data,
                  ::testing::HasSubstr("{\"index\":1,\"lockState\":3,\"lockStateName\":\"locked\","));
    } else {
      // The state's phrase and the capacity's wording are left open. The pattern fixes the number,
      // the order, the spacing and one line per drive.
      EXPECT_THAT(console_.data, ::testing::MatchesRegex("0  0 \\([^\n]*\\)  [^\n]*4096MB\n"
                                                         "1  3 \\([^\n]*\\)  [^\n]*4096MB\n"));
    }
  }
}

TEST_F(Commands, ListHasNoLimitOfItsOwn) {
  ScriptDrive(0x03, true);
  // The last index is 1499, and one handle request per drive shows that none was skipped.
  orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(1500));
  EXPECT_EQ(RunCommand({.command = Command::kList, .json = true}, console_), orsel::ExitStatus::kDone);
  EXPECT_THAT(console_.messages, IsEmpty());
  EXPECT_THAT(console_.data, ::testing::HasSubstr("{\"index\":1499,\"lockState\":3,"));
  EXPECT_EQ(orsel::fake::CallsTo(Op::kGetDeviceHandle).size(), 1500u);
}

// Sizes whose bytes or megabytes would wrap are a damaged drive: nothing of
// them is shown, by status or by list.
TEST_F(Commands, SizesThatCannotBeToldAreADamagedDrive) {
  // The largest total SizesAddUp accepts. Divided by 2048 it gives 4294967295 megabytes, the most
  // 32 bits hold.
  constexpr uint64_t kLargestTotal = (uint64_t{1} << 43) - 1;
  // Takes the total and both area sizes in sectors. Areas of 0 leave the decision to the total
  // alone.
  const auto table = [](uint64_t total, uint64_t first, uint64_t second) {
    orsel::AreaTable areas;
    areas.SetTotalSectors(total);
    areas.SetEntryCount(2);
    areas.SetDataLength(50);
    orsel::AreaEntry entry;
    entry.SetSectorCount(first);
    areas.SetEntry(0, entry);
    entry.SetSectorCount(second);
    areas.SetEntry(1, entry);
    return areas;
  };
  // In the case that wraps, the second area is 2^64 - 101 sectors. Added to 600 that wraps to 499,
  // which would pass under a total of 1000; measured against the 400 sectors left, it is refused.
  // The pair 401 and 400 marks the edge for ordinary sizes.
  const struct {
    const char* what;
    orsel::AreaTable areas;
    bool damaged;
  } cases[] = {
      {"2^63 sectors", table(uint64_t{1} << 63, 0, 0), true},
      {"all 64 bits set", table(~uint64_t{0}, 0, 0), true},
      {"megabytes beyond 32 bits", table(kLargestTotal + 1, 0, 0), true},
      {"the largest total", table(kLargestTotal, 1, 2), false},
      {"areas beyond the total", table(1000, 600, 401), true},
      {"an area that wraps the sum", table(1000, 600, ~uint64_t{0} - 100), true},
      {"areas filling the total", table(1000, 600, 400), false},
  };
  for (const auto& c : cases) {
    const bool damaged = c.damaged;
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    ScriptDrive(0x03, true);
    orsel::fake::SetDefault(Op::kGetAreaInfos, orsel::fake::Succeed(c.areas));
    EXPECT_EQ(RunCommand({.command = Command::kStatus, .json = true}, console_),
              damaged ? orsel::ExitStatus::kRefused : orsel::ExitStatus::kDone)
        << c.what;
    if (damaged) {
      EXPECT_THAT(console_.messages, ElementsAre(Translate(texts::kDamagedAreaTable))) << c.what;
      EXPECT_THAT(console_.data, IsEmpty()) << c.what;
    } else {
      EXPECT_THAT(console_.messages, IsEmpty()) << c.what;
      const uint64_t total = c.areas.TotalSectors();
      // Shifting by 11 divides by the 2048 sectors of a megabyte and drops a started one.
      EXPECT_THAT(console_.data, ::testing::HasSubstr("\"totalMegabytes\":" + std::to_string(total >> 11) +
                                                      ",\"totalBytes\":" + std::to_string(total * 512) + ","))
          << c.what;
    }
    console_ = ScriptedConsole{};
    EXPECT_EQ(RunCommand({.command = Command::kList, .json = true}, console_),
              damaged ? orsel::ExitStatus::kRefused : orsel::ExitStatus::kDone);
    // The list keeps the damaged drive and gives the reason in its error, where status writes a
    // message and no data. Comparing with damaged also checks that a good table gets no error.
    EXPECT_EQ(
        console_.data.find("\"error\":\"" + Translate(texts::kDamagedAreaTable) + "\"") != std::string::npos,
        damaged)
        << c.what << ": " << console_.data;
  }
}

// The erasure off on every drive here: each is read, none is due.
TEST_F(Commands, RemindReadsEveryDriveOrTheOneChosenAndSaysOnlyWhatIsWrong) {
  const orsel::ErrorInfo statusError = orsel::ErrorInfo::FromCode(21);
  // The index of each handle request in call order, which shows which drives were opened and that
  // no other was.
  const auto handleArgs = [] {
    std::vector<uint32_t> indexes;
    for (const orsel::fake::Call& call : orsel::fake::CallsTo(Op::kGetDeviceHandle))
      indexes.push_back(call.args[0]);
    return indexes;
  };
  // No drive at all ends in kNoDrive without a word, but a chosen index that does not exist is
  // named, even when there are no drives. An unreadable drive changes the exit status and does not
  // keep the drives after it from being read.
  const struct {
    const char* what;
    uint32_t count;
    std::optional<uint32_t> drive;
    bool secondUnreadable;
    orsel::ExitStatus exit;
    std::vector<std::string> messages;
    std::vector<uint32_t> read;
  } cases[] = {
      {"no drive at all", 0, std::nullopt, false, orsel::ExitStatus::kNoDrive, {}, {}},
      {"every drive", 3, std::nullopt, false, orsel::ExitStatus::kDone, {}, {0, 1, 2}},
      {"the one unreadable is said, the others read",
       3,
       std::nullopt,
       true,
       orsel::ExitStatus::kRefused,
       {orsel::DeviceErrorText(statusError)},
       {0, 1, 2}},
      {"the one chosen", 3, 1, false, orsel::ExitStatus::kDone, {}, {1}},
      {"a number with no drive",
       2,
       5,
       false,
       orsel::ExitStatus::kNoDrive,
       {Translate(texts::kNoSuchDrive) + ": 5"},
       {}},
      {"no drive, a number chosen",
       0,
       0,
       false,
       orsel::ExitStatus::kNoDrive,
       {Translate(texts::kNoSuchDrive) + ": 0"},
       {}},
  };
  for (const auto& c : cases) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    ScriptDrive(0x03, true, 0);
    orsel::fake::SetDefault(Op::kSearchDevices, orsel::fake::Returns(c.count));
    if (c.secondUnreadable) {
      // Drive 0 takes the first reply and drive 1 the failure; drive 2 finds the queue empty and
      // gets the default of ScriptDrive.
      orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockByte(0x03)));
      orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Fail(statusError));
    }
    EXPECT_EQ(RunCommand({.command = Command::kRemind, .drive = c.drive}, console_), c.exit) << c.what;
    EXPECT_EQ(console_.messages, c.messages) << c.what;
    EXPECT_EQ(handleArgs(), c.read) << c.what;
    // No time is read from a drive whose status failed, hence one call fewer than drives opened.
    EXPECT_EQ(orsel::fake::CallsTo(Op::kGetTimeStatus).size(), c.read.size() - (c.secondUnreadable ? 1 : 0))
        << c.what;
  }
}

TEST_F(Commands, UnlockRefusesADriveThatWaitsForNoLevel1Password) {
  ScriptDrive(0x04, true);
  console_.passwords = {u"never read"};
  EXPECT_EQ(RunCommand({.command = Command::kUnlock}, console_), orsel::ExitStatus::kRefused);
  EXPECT_THAT(console_.messages, ElementsAre("認証の必要はありません。"));
  // The password is still in the queue, so the refusal came before anything was asked.
  EXPECT_THAT(console_.passwords, ElementsAre(u"never read"));
  EXPECT_THAT(orsel::fake::CallsTo(Op::kAuthenticate), IsEmpty());
}

TEST_F(Commands, UnlockOnATerminalAsksThreeTimesWarningBeforeEachNewTry) {
  ScriptDrive(0x03, true);
  for (int i = 0; i < 3; ++i) orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(kWrongPassword));
  console_.interactive = true;
  // The fourth password is there to be left over: the limit of three tries ends the loop, not the
  // end of the input.
  console_.passwords = {u"one", u"two", u"three", u"four"};
  EXPECT_EQ(RunCommand({.command = Command::kUnlock}, console_), orsel::ExitStatus::kWrongPassword);
  // The warning comes only when another try follows, so there are two of them for three wrong
  // passwords.
  EXPECT_THAT(console_.messages,
              ElementsAre(Translate(auth::kWrongPasswordText), Translate(texts::kEveryAttemptCounts),
                          Translate(auth::kWrongPasswordText), Translate(texts::kEveryAttemptCounts),
                          Translate(auth::kWrongPasswordText)));
  // The pause follows every wrong password, the last one included, so ending the command is no way
  // around it.
  EXPECT_THAT(console_.pauses,
              ElementsAre(auth::kWrongPasswordPause, auth::kWrongPasswordPause, auth::kWrongPasswordPause));
  EXPECT_EQ(orsel::fake::CallsTo(Op::kAuthenticate).size(), 3u);
  EXPECT_THAT(console_.passwords, ElementsAre(u"four"));
}

TEST_F(Commands, UnlockStopsAtTheFirstRightPasswordAndWithoutATerminalAfterOneTry) {
  ScriptDrive(0x03, true);
  // Only one failure is queued, so the second password meets the fake's default answer, which is
  // success.
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(kWrongPassword));
  console_.interactive = true;
  console_.passwords = {u"wrong", u"right"};
  EXPECT_EQ(RunCommand({.command = Command::kUnlock}, console_), orsel::ExitStatus::kDone);
  EXPECT_EQ(console_.messages.back(), Translate(auth::kAuthenticatedText));
  EXPECT_EQ(orsel::fake::CallsTo(Op::kAuthenticate).size(), 2u);

  orsel::fake::Reset();
  ScriptDrive(0x03, true);
  orsel::fake::Queue(Op::kAuthenticate, orsel::fake::Fail(kWrongPassword));
  // A new console is not interactive. The right password waits second in its queue but is not
  // tried, because without a terminal one wrong password ends the command.
  ScriptedConsole script;
  script.passwords = {u"wrong", u"right"};
  EXPECT_EQ(RunCommand({.command = Command::kUnlock}, script), orsel::ExitStatus::kWrongPassword);
  EXPECT_EQ(orsel::fake::CallsTo(Op::kAuthenticate).size(), 1u);
  EXPECT_THAT(script.messages, ElementsAre(Translate(auth::kWrongPasswordText)));
}

TEST_F(Commands, OutOfRangeValuesAreRefusedBeforeTheDriveIsAsked) {
  // Values just past an end: limits 0 and 100, 1000 minutes, and 86401 seconds, one more than a
  // day. 256 + 3 would turn into a valid limit of 3 if it were cut to 8 bits before the check.
  const struct {
    Request request;
    orsel::SourceText message;
  } cases[] = {
      {{.command = Command::kSetup, .retryLimit = 0, .period = PeriodArgument{}}, texts::kLimitOutOfRange},
      {{.command = Command::kSetup, .retryLimit = 100, .period = PeriodArgument{}}, texts::kLimitOutOfRange},
      {{.command = Command::kChangePassword, .retryLimit = 256 + 3}, texts::kLimitOutOfRange},
      {{.command = Command::kSetErasePeriod, .period = PeriodArgument{PeriodUnit::kMinutes, 1000}},
       texts::kBadPeriod},
      {{.command = Command::kSetErasePeriod, .period = PeriodArgument{PeriodUnit::kDays, 0}},
       texts::kBadPeriod},
      {{.command = Command::kUnlock, .askPassword = true, .tries = 0}, texts::kBadTries},
      {{.command = Command::kUnlock, .askPassword = true, .tries = 100}, texts::kBadTries},
      {{.command = Command::kUnlock, .askPassword = true, .timeoutSeconds = 86401}, texts::kBadTimeout},
  };
  for (const auto& c : cases) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    EXPECT_EQ(RunCommand(c.request, console_), orsel::ExitStatus::kUsage);
    EXPECT_THAT(console_.messages, ElementsAre(Translate(c.message), Translate(texts::kSeeHelp)));
    // Not even a search for drives, so these checks do not depend on what is connected.
    EXPECT_THAT(orsel::fake::Calls(), IsEmpty());
  }
}

TEST_F(Commands, SettingsGatesRefuseWithTheDialogsTexts) {
  const Request setup{.command = Command::kSetup, .retryLimit = 3, .period = PeriodArgument{}};
  const Request change{.command = Command::kChangePassword, .retryLimit = 3};
  // Each case gives the drive's state and the request that must fail on it. The messages are
  // compared whole and in order, so the lost drive has to give both of its texts and the other
  // cases exactly one.
  const struct {
    const char* what;
    uint8_t lockByte;
    bool configured;
    Request request;
    std::vector<std::string> messages;
  } cases[] = {
      {"locked drive", 0x03, true, setup, {"パスワード認証して下さい。"}},
      {"setup of a configured drive", 0x04, true, setup, {Translate(texts::kAlreadyConfigured)}},
      {"change with a level-2 password",
       0x44,
       true,
       change,
       {Translate(settings::kLevel2PasswordRefusalText)}},
      {"change on an unconfigured drive", 0x00, false, change, {Translate(texts::kNoProtectedArea)}},
      {"period on a lost drive",
       0x05,
       true,
       Request{.command = Command::kSetErasePeriod, .period = PeriodArgument{}},
       {Translate(orsel::kDriveLostText), Translate(texts::kNoProtectedArea)}},
  };
  for (const auto& c : cases) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    // Enough for a password change to run through, so a gate that let a command pass would show as
    // passwords used up or as a write.
    console_.passwords = {u"a", u"b", u"b"};
    ScriptDrive(c.lockByte, c.configured);
    EXPECT_EQ(RunCommand(c.request, console_), orsel::ExitStatus::kRefused) << c.what;
    EXPECT_EQ(console_.messages, c.messages) << c.what;
    EXPECT_EQ(console_.passwords.size(), 3u) << c.what << ": no password asked";
    for (Op write : {Op::kSetAreaInfos, Op::kChangeAuthInfoL1, Op::kSetErasePeriod})
      EXPECT_THAT(orsel::fake::CallsTo(write), IsEmpty()) << c.what;
  }
}

TEST_F(Commands, SetupRefusesDifferingPasswordsAndOtherwiseRunsTheWholeSequence) {
  ScriptDrive(0x00, false);
  const Request setup{
      .command = Command::kSetup, .retryLimit = 5, .period = PeriodArgument{PeriodUnit::kMinutes, 7}};
  // The second begins with the first and is one letter longer, so a comparison of the common
  // length alone would take them as equal. No areas may be set by then: the passwords are compared
  // before the first write.
  console_.passwords = {u"secret", u"secrets"};
  EXPECT_EQ(RunCommand(setup, console_), orsel::ExitStatus::kUsage);
  EXPECT_EQ(console_.messages.back(), Translate(texts::kPasswordsDiffer));
  EXPECT_THAT(orsel::fake::CallsTo(Op::kSetAreaInfos), IsEmpty());

  orsel::fake::Reset();
  ScriptDrive(0x00, false);
  console_ = ScriptedConsole{};
  console_.passwords = {u"secret", u"secret"};
  EXPECT_EQ(RunCommand(setup, console_), orsel::ExitStatus::kDone);
  std::vector<std::string> writes;
  // Leaves out the calls that only read, so that the writes can be compared as one ordered list. A
  // step added to setup has to be added there too.
  for (const orsel::fake::Call& call : orsel::fake::Calls()) {
    if (call.op != Op::kGetDeviceStatus && call.op != Op::kGetAreaInfos && call.op != Op::kGetTimeStatus &&
        call.op != Op::kSearchDevices && call.op != Op::kGetDeviceHandle)
      writes.push_back(call.name);
  }
  EXPECT_THAT(writes,
              ElementsAre("ORSEL_SetAreaInfos", "ORSEL_SetEncryptionInfo", "ORSEL_SetAuthInfo_L1",
                          "ORSEL_SetErasePeriod", "ORSEL_SetIdleLockPeriod", "ORSEL_ReconnectDevice"));
  // The library takes seconds, so 7 minutes arrive as 420.
  EXPECT_THAT(orsel::fake::CallsTo(Op::kSetErasePeriod).at(0).args, Contains(7u * 60));
}

// Failing before the areas leaves the drive as it was; after them, it is
// configured and setup refuses it, so the failure says how to start over.
TEST_F(Commands, SetupFailingPastTheAreasSaysToResetAndSetUpAgain) {
  const orsel::ErrorInfo error = orsel::ErrorInfo::FromCode(7);
  // Setting the areas is the step that decides. If it fails itself, no hint is given; if the next
  // step or the erase period fails, the hint is due.
  for (const auto& [failing, hinted] :
       {std::pair{Op::kSetAreaInfos, false}, std::pair{Op::kSetEncryptionInfo, true},
        std::pair{Op::kSetErasePeriod, true}}) {
    orsel::fake::Reset();
    ScriptDrive(0x00, false);
    orsel::fake::Queue(failing, orsel::fake::Fail(error));
    console_ = ScriptedConsole{};
    console_.passwords = {u"secret", u"secret"};
    EXPECT_EQ(RunCommand({.command = Command::kSetup, .retryLimit = 3, .period = PeriodArgument{}}, console_),
              orsel::ExitStatus::kRefused);
    // Comparing with hinted checks both ways: the hint has to be the last message once the areas
    // were set, and must not be when they were not.
    EXPECT_EQ(console_.messages.back() == Translate(texts::kSetupLeftPartWay), hinted)
        << console_.messages.back();
  }
}

TEST_F(Commands, PasswordChangeWritesTheDrivesOwnPeriodBackToTheSecond) {
  // 100000 s shows as 1 day in the dialog; the drive keeps its 100000.
  ScriptDrive(0x04, true, 100000);
  // The old password, then the new one and its repetition.
  console_.passwords = {u"old", u"new", u"new"};
  EXPECT_EQ(RunCommand({.command = Command::kChangePassword, .retryLimit = 9}, console_),
            orsel::ExitStatus::kDone);
  ASSERT_EQ(orsel::fake::CallsTo(Op::kChangeAuthInfoL1).size(), 1u);
  ASSERT_EQ(orsel::fake::CallsTo(Op::kSetErasePeriod).size(), 1u);
  // The change writes the erase period as well, so it has to pass on the seconds it read. Taking
  // the 1 day shown would write 86400 and shorten the drive's period by 13600 seconds.
  EXPECT_THAT(orsel::fake::CallsTo(Op::kSetErasePeriod)[0].args, Contains(100000u));
}

// The period goes through the erase controls as the dialog's user would set
// it, from whatever they show of the drive's own; off is written even where
// the box already shows it, the drive's period read or not.
TEST_F(Commands, SetErasePeriodWritesWhatItAsksFromWhateverTheControlsShow) {
  const std::optional<uint32_t> unread;
  // Asking for the 1 day already shown for 100000 seconds writes 86400: a period given by the user
  // counts as a choice, while the password change keeps the drive's own seconds. The unit may
  // change as well, from days to minutes or back.
  const struct {
    const char* what;
    std::optional<uint32_t> drivePeriod;  // none: the period read fails
    PeriodArgument period;
    uint32_t written;
  } cases[] = {
      {"off over days", 100000, PeriodArgument{}, 0},
      {"off over off", 0, PeriodArgument{}, 0},
      {"off over an unread period", unread, PeriodArgument{}, 0},
      {"days over minutes", 300, PeriodArgument{PeriodUnit::kDays, 5}, 5 * 86400},
      {"minutes over days", 100000, PeriodArgument{PeriodUnit::kMinutes, 7}, 7 * 60},
      {"days over off", 0, PeriodArgument{PeriodUnit::kDays, 2}, 2 * 86400},
      {"the days shown, typed again", 100000, PeriodArgument{PeriodUnit::kDays, 1}, 86400},
      {"minutes over an unread period", unread, PeriodArgument{PeriodUnit::kMinutes, 3}, 3 * 60},
  };
  for (const auto& c : cases) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    ScriptDrive(0x04, true, c.drivePeriod.value_or(0));
    if (!c.drivePeriod) {
      // Start-up reads the time status twice: the clock, then the period.
      orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Succeed(PeriodOf(0)));
      orsel::fake::Queue(Op::kGetTimeStatus, orsel::fake::Fail(orsel::ErrorInfo::FromCode(31)));
    }
    EXPECT_EQ(RunCommand({.command = Command::kSetErasePeriod, .period = c.period}, console_),
              orsel::ExitStatus::kDone)
        << c.what;
    ASSERT_EQ(orsel::fake::CallsTo(Op::kSetErasePeriod).size(), 1u) << c.what;
    EXPECT_THAT(orsel::fake::CallsTo(Op::kSetErasePeriod)[0].args, Contains(c.written)) << c.what;
    // Setting the period must not touch the password.
    EXPECT_THAT(orsel::fake::CallsTo(Op::kChangeAuthInfoL1), IsEmpty()) << c.what;
  }
}

// Without clock ticks, the clock start-up read decides whether setting it
// is announced as a repair.
TEST_F(Commands, SetClockAnnouncesARepairOnlyForAClockReadInvalid) {
  for (const bool invalid : {false, true}) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    ScriptDrive(0x04, true);
    orsel::TimeStatus time = PeriodOf(0);
    // This flag is all that differs between the two rounds; it makes the clock count as invalid.
    if (invalid) time.SetTimeFlags(0x40);
    orsel::fake::SetDefault(Op::kGetTimeStatus, orsel::fake::Succeed(time));
    EXPECT_EQ(RunCommand({.command = Command::kSetClock}, console_), orsel::ExitStatus::kDone);
    // The clock is set in both rounds; only the notice depends on what start-up read.
    EXPECT_EQ(orsel::fake::CallsTo(Op::kSetCurrentTime).size(), 1u);
    // Matches gives a bool, so one comparison covers both rounds: the notice must be there for an
    // invalid clock and must be absent otherwise.
    EXPECT_EQ(::testing::Matches(Contains(Translate(settings::kClockSetText)))(console_.messages), invalid)
        << ::testing::PrintToString(console_.messages);
  }
}

// A drive period the erase controls cannot show (below a minute, between
// 999 minutes and a day, beyond 9999 days) holds the dialog's OK back
// whatever password is chosen: the command refuses it before asking for
// any, and says what is wrong. The periods at the edges are shown and kept.
TEST_F(Commands, PasswordChangeRefusesADrivePeriodTheControlsCannotShowBeforeAskingAPassword) {
  constexpr uint32_t kDay = 86400;
  // The controls show 1 to 999 minutes or 1 to 9999 days. 59940 is 999 minutes and one second more
  // is too much for minutes but not yet a day, as is 86399. At the upper end 10000 days less a
  // second still shows as 9999 days, and a full 10000 does not.
  const struct {
    uint32_t period;
    bool refused;
  } cases[] = {
      {1, true},
      {59, true},
      {60, false},
      {59940, false},
      {59941, true},
      {kDay - 1, true},
      {kDay, false},
      {10000 * kDay - 1, false},
      {10000 * kDay, true},
      {0xFFFFFFFF, true},
  };
  for (const auto& c : cases) {
    orsel::fake::Reset();
    console_ = ScriptedConsole{};
    ScriptDrive(0x04, true, c.period);
    console_.passwords = {u"old", u"new", u"new"};
    EXPECT_EQ(RunCommand({.command = Command::kChangePassword, .retryLimit = 9}, console_),
              c.refused ? orsel::ExitStatus::kRefused : orsel::ExitStatus::kDone)
        << c.period;
    if (c.refused) {
      EXPECT_THAT(console_.messages, ElementsAre(Translate(texts::kDrivePeriodNotShown))) << c.period;
      EXPECT_EQ(console_.passwords.size(), 3u) << c.period << ": no password asked";
      EXPECT_THAT(orsel::fake::CallsTo(Op::kChangeAuthInfoL1), IsEmpty()) << c.period;
      EXPECT_THAT(orsel::fake::CallsTo(Op::kSetErasePeriod), IsEmpty()) << c.period;
    } else {
      // An accepted period goes through all three reads, old, new and repeated, so an empty queue
      // shows that the change really ran.
      EXPECT_THAT(console_.passwords, IsEmpty()) << c.period;
      EXPECT_EQ(orsel::fake::CallsTo(Op::kChangeAuthInfoL1).size(), 1u) << c.period;
      ASSERT_EQ(orsel::fake::CallsTo(Op::kSetErasePeriod).size(), 1u) << c.period;
      // Written back as read and not as shown: at the upper edge that is 863999999 seconds, not
      // 9999 full days.
      EXPECT_THAT(orsel::fake::CallsTo(Op::kSetErasePeriod)[0].args, Contains(c.period));
    }
  }
}

// Start-up read the drive's status but not its table or its time: the
// dialog then keeps only its clock and reset buttons, and those commands
// run after start-up's own error; the others stop there, nothing asked.
TEST_F(Commands, OnAHalfReadDriveTheClockAndTheResetRunAsTheDialogsButtonsDo) {
  const orsel::ErrorInfo error = orsel::ErrorInfo::FromCode(31);
  const struct {
    Request request;
    std::optional<Op> written;  // none: refused
  } commands[] = {
      {{.command = Command::kSetClock}, Op::kSetCurrentTime},
      {{.command = Command::kReset, .yes = true}, Op::kResetAreaInfos},
      {{.command = Command::kSetup, .retryLimit = 3, .period = PeriodArgument{}}, std::nullopt},
      {{.command = Command::kChangePassword, .retryLimit = 3}, std::nullopt},
      {{.command = Command::kSetErasePeriod, .period = PeriodArgument{}}, std::nullopt},
  };
  // Every command meets both kinds of half-read drive, with the table missing and with the time
  // missing.
  for (Op unread : {Op::kGetAreaInfos, Op::kGetTimeStatus}) {
    for (const auto& c : commands) {
      const std::string what = std::string(CommandName(c.request.command)) +
                               (unread == Op::kGetAreaInfos ? ", table unread" : ", time unread");
      orsel::fake::Reset();
      console_ = ScriptedConsole{};
      console_.passwords = {u"a", u"b", u"b"};
      ScriptDrive(0x04, true);
      // Queued once, so only the first read fails and a later one gets the answer of ScriptDrive.
      orsel::fake::Queue(unread, orsel::fake::Fail(error));
      EXPECT_EQ(RunCommand(c.request, console_),
                c.written ? orsel::ExitStatus::kDone : orsel::ExitStatus::kRefused)
          << what;
      ASSERT_FALSE(console_.messages.empty()) << what;
      // Start-up's error comes first even for the two commands that then go on and end in kDone.
      EXPECT_EQ(console_.messages[0], orsel::DeviceErrorText(error)) << what;
      EXPECT_EQ(console_.passwords.size(), 3u) << what << ": no password asked";
      if (c.written) {
        EXPECT_EQ(orsel::fake::CallsTo(*c.written).size(), 1u) << what;
        // The clock was never read valid or not: no repair is announced.
        EXPECT_THAT(console_.messages, ::testing::Not(Contains(Translate(settings::kClockSetText)))) << what;
      } else {
        EXPECT_EQ(console_.messages.size(), 1u) << what;
        for (Op write : {Op::kSetAreaInfos, Op::kChangeAuthInfoL1, Op::kSetErasePeriod, Op::kSetCurrentTime,
                         Op::kResetAreaInfos})
          EXPECT_THAT(orsel::fake::CallsTo(write), IsEmpty()) << what;
      }
    }
  }
}

TEST_F(Commands, ResetWithoutATerminalOrYesIsRefusedAndNothingIsReset) {
  ScriptDrive(0x04, true);
  // The console's confirmation is empty, so there is nobody to ask, and that is a usage error. The
  // declined question further down is kRefused instead, as the user has answered.
  EXPECT_EQ(RunCommand({.command = Command::kReset}, console_), orsel::ExitStatus::kUsage);
  EXPECT_THAT(console_.messages, Contains(Translate(texts::kNoConfirmation)));
  EXPECT_THAT(orsel::fake::CallsTo(Op::kResetAreaInfos), IsEmpty());

  console_ = ScriptedConsole{};
  console_.confirmation = false;
  EXPECT_EQ(RunCommand({.command = Command::kReset}, console_), orsel::ExitStatus::kRefused);
  EXPECT_THAT(console_.questions, ElementsAre("領域設定を初期化しても良いですか？"));
  EXPECT_THAT(orsel::fake::CallsTo(Op::kResetAreaInfos), IsEmpty());
  EXPECT_THAT(console_.messages, IsEmpty()) << "declined: nothing to say";

  // Locked again after start-up: the drive keeps its password, so the reset
  // is refused, and the refusal says how to go on.
  orsel::fake::Reset();
  ScriptDrive(0x03, true);
  // Start-up takes this reply and sees an unlocked drive; reads after it fall back to the default
  // 0x03 and see it locked. Only this order gets past start-up and reaches the check made just
  // before the reset.
  orsel::fake::Queue(Op::kGetDeviceStatus, orsel::fake::Succeed(StatusWithLockByte(0x04)));
  console_ = ScriptedConsole{};
  EXPECT_EQ(RunCommand({.command = Command::kReset, .yes = true}, console_), orsel::ExitStatus::kRefused);
  EXPECT_THAT(console_.messages, ::testing::Contains(Translate(texts::kResetNeedsUnlock)));
  EXPECT_THAT(orsel::fake::CallsTo(Op::kResetAreaInfos), IsEmpty());
  // Back to a drive that stays unlocked; with the replies above the reset would be refused again.
  orsel::fake::Reset();
  ScriptDrive(0x04, true);

  console_ = ScriptedConsole{};
  EXPECT_EQ(RunCommand({.command = Command::kReset, .yes = true}, console_), orsel::ExitStatus::kDone);
  // --yes takes the place of the question, so none may be recorded even though a reset follows.
  EXPECT_THAT(console_.questions, IsEmpty());
  EXPECT_EQ(orsel::fake::CallsTo(Op::kResetAreaInfos).size(), 1u);
}

}  // namespace
}  // namespace cli

// The whole life of a drive as Settings and Auth drive it, through the
// library alone. Each step needs the ones before it that set up what it
// checks; a step whose prerequisite did not pass is skipped, not failed again.
#include <sys/random.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

#include "checks.h"
#include "civil_seconds.h"
#include "guarded_buffer.h"
#include "records.h"

namespace orselctrl::conformance {

namespace {

// Sent to the drive with each key and also the loop bound of the "limit" step, so the two agree:
// three wrong keys are refused and the fourth loses the key.
constexpr uint32_t kRetryLimit = 3;
constexpr uint32_t kMinute = 60;
constexpr uint32_t kDay = 86400;
// The largest periods Settings' form lets through.
constexpr uint32_t kMostMinutes = 999;
// In seconds this is 9999 * 86400 = 863,913,600, which still fits the 32-bit period.
constexpr uint32_t kMostDays = 9999;
// A clock far from now, so a drive that only follows the system clock shows.
constexpr int64_t kFixedClock = 2'128'682'096;  // 2037-06-15 12:34:56 UTC

// A test key: random, never shown, wiped when it goes.
class TestKey {
 public:
  // getrandom may return fewer bytes than asked for, or -1 when interrupted, so the loop asks
  // again for the rest. After a first call that gives 20 of the 32 bytes, the next one asks for 12
  // at offset 20.
  TestKey() {
    std::size_t got = 0;
    while (got < sizeof bytes_) {
      const ssize_t n = getrandom(bytes_ + got, sizeof bytes_ - got, 0);
      if (n > 0) got += static_cast<std::size_t>(n);
    }
  }
  // The same key with its last byte changed: a library that compares only a
  // prefix accepts it.
  TestKey Wrong() const {
    TestKey wrong(*this);
    // Flipping one bit always changes the byte, so the result can never equal the real key.
    wrong.bytes_[sizeof bytes_ - 1] ^= 0x01;
    return wrong;
  }
  // Wrong relies on this copy. Each copy is an object of its own and wipes its own bytes when it
  // goes.
  TestKey(const TestKey& other) { std::memcpy(bytes_, other.bytes_, sizeof bytes_); }
  TestKey& operator=(const TestKey&) = delete;
  // A plain memset of memory that is about to die may be optimised away; explicit_bzero is not.
  ~TestKey() { explicit_bzero(bytes_, sizeof bytes_); }
  const uint8_t* data() const { return bytes_; }

 private:
  uint8_t bytes_[kAuthKeySize];
};

// Runs the steps against one drive handle and keeps, under each step's name, whether it passed and
// its point number. Steps pass nothing else to each other except the keys in Run and the state
// they leave in the drive, so their order matters as much as their listed needs. The helpers
// answer an Outcome, which Step turns into a test point.
class WriteChecks {
 public:
  WriteChecks(const Operations& ops, TapReport& tap, ORSEL_HANDLE h, int handlePoint)
      : ops_(ops), tap_(tap), h_(h) {
    // The handle is entered like a step that has already been decided. With a zero handle every
    // step is skipped, yet each still reports its point, so the number of points does not change.
    passed_["a handle for the drive"] = h != 0;
    numbers_["a handle for the drive"] = handlePoint;
  }
  void Run();

 private:
  // Runs a step when every step it needs passed; answers whether it passed.
  bool Step(const std::string& name, const std::string& description, const std::string& operation,
            const std::string& record, std::vector<std::string> needs, const std::function<Outcome()>& body) {
    // Put in front so that a missing handle is the reason a skip names, even when other needs are
    // unmet too.
    needs.insert(needs.begin(), "a handle for the drive");
    for (const std::string& need : needs) {
      // operator[] adds a missing name as false, so a misspelt need skips the step and shows test
      // number 0. A needed step must also run earlier in Run.
      if (!passed_[need]) {
        tap_.Skip(description, "needs test " + std::to_string(numbers_[need]) + " (" + need + ")");
        numbers_[name] = ++count_;
        // A skipped step counts as not passed, so skips carry on down the chain: if "encryption"
        // fails, "password" is skipped, and then "locked" because of "password".
        passed_[name] = false;
        return false;
      }
    }
    const Outcome outcome = body();
    // This count runs beside the report's own number. Each path through Step must add one to both,
    // or later skips would point at the wrong test.
    numbers_[name] = ++count_;
    tap_.Report(description, operation, record, outcome);
    passed_[name] = outcome.passed;
    return outcome.passed;
  }

  ErrorRecord LastError() const {
    GuardedBuffer buffer(kErrorInfoSize, 0);
    ops_.getErrorInfo(h_, buffer.data());
    return ErrorRecord::From(buffer.Record(kErrorInfoSize));
  }
  // Reads the error record itself, so call it straight after the failed operation, before another
  // one can replace the record.
  Outcome CallFailed(const std::string& call) const {
    return Outcome::Fail(call + " failed", "non-zero result", "0 with " + LastError().Text());
  }
  // Answers an empty optional when the call returns 0. Callers must test for that before they read
  // any byte, and can then use CallFailed to say why.
  std::optional<Bytes> Status() const {
    GuardedBuffer buffer(kDeviceStatusSize, 0);
    if (ops_.getDeviceStatus(h_, buffer.data(), kDeviceStatusSize) == 0) return std::nullopt;
    return buffer.Record(kDeviceStatusSize);
  }
  std::optional<Bytes> Areas() const {
    GuardedBuffer buffer(kAreaTableSize, 0);
    if (ops_.getAreaInfos(h_, buffer.data(), kAreaTableSize) == 0) return std::nullopt;
    return buffer.Record(kAreaTableSize);
  }
  std::optional<Bytes> Times() const {
    GuardedBuffer buffer(kTimeStatusSize, 0);
    if (ops_.getTimeStatus(h_, buffer.data(), kTimeStatusSize, 0) == 0) return std::nullopt;
    return buffer.Record(kTimeStatusSize);
  }
  // The drive's lock state is `wanted`; else why not.
  Outcome ExpectLockState(uint8_t wanted, const std::string& after) const {
    // Reads the status afresh each time, so the answer is the state the drive reports now and not
    // one remembered from before the last operation.
    const auto status = Status();
    if (!status) return CallFailed("ORSEL_GetDeviceStatus " + after);
    if (LockState(*status) != wanted) {
      return Outcome::Fail("the lock state " + after, "lock state " + std::to_string(wanted),
                           "lock state " + std::to_string(LockState(*status)));
    }
    return Outcome::Pass();
  }

  Outcome ResetLayout();
  Outcome SetClock(int64_t seconds);
  Outcome ErasePeriod(uint32_t seconds);
  Outcome WrongKeyRefused(const TestKey& wrong) const;

  const Operations& ops_;
  TapReport& tap_;
  ORSEL_HANDLE h_;
  std::map<std::string, bool> passed_;
  std::map<std::string, int> numbers_;
  // Starts at the number of points that come before the write steps, so the first step gets the
  // next number. Change it together with the points reported earlier.
  int count_ = kSymbolPoints + kReadPoints;
};

// Settings' reset: periods off unless the key is lost, the reset, and on
// SECURITY ERROR its fallback: log out an unlocked drive, clear the
// encryption, reset again. Settings refuses a locked drive; the erase the
// user confirmed clears its encryption first, as the fallback would.
Outcome WriteChecks::ResetLayout() {
  auto status = Status();
  if (!status) return CallFailed("ORSEL_GetDeviceStatus");
  const uint8_t before = LockState(*status);
  // States 1, 2, 3, 6 and 7 have their encryption cleared before anything else. States 0, 4 and 5
  // go straight on to the reset.
  if (before != 0 && before != 4 && before != 5) {
    if (ops_.clearEncryptionInfo(h_, 1, 0) == 0) {
      return CallFailed("ORSEL_ClearEncryptionInfo of a drive in lock state " + std::to_string(before));
    }
    // The clearing can change the lock state, so the test for state 5 below needs a new reading.
    status = Status();
    if (!status) return CallFailed("ORSEL_GetDeviceStatus after the clearing");
  }
  if (LockState(*status) != 5) {
    if (ops_.setErasePeriod(h_, 0) == 0) return CallFailed("ORSEL_SetErasePeriod(0)");
    if (ops_.setIdleLockPeriod(h_, 0) == 0) return CallFailed("ORSEL_SetIdleLockPeriod(0)");
  }
  if (ops_.resetAreaInfos(h_, 1, 0) == 0) {
    // Fetched before the status is read again, so that the record belongs to the refused reset. It
    // is also the text shown if the drive turns out to have no key.
    const ErrorRecord refusal = LastError();
    // Only SECURITY ERROR leads to the fallback; any other refusal ends the step here.
    if (!refusal.IsSecurityError()) {
      return Outcome::Fail("ORSEL_ResetAreaInfos refused",
                           "success, or SECURITY ERROR (74h/00h) for the fallback", refusal.Text());
    }
    status = Status();
    if (!status) return CallFailed("ORSEL_GetDeviceStatus after the refused reset");
    uint8_t state = LockState(*status);
    // Without a key there is nothing to log out of or clear, so the fallback could not help and
    // the refusal itself is the failure.
    if (state == 0) {
      return Outcome::Fail("reset refused with SECURITY ERROR on a drive without a key",
                           "a reset of lock state 0", refusal.Text());
    }
    if (state == 4) {
      if (ops_.logout(h_) == 0) return CallFailed("ORSEL_Logout");
      // Set by hand and not read back. It only has to differ from 6 and 7, so that the clearing
      // below is carried out.
      state = 2;
    }
    // States 6 and 7 skip the clearing and go on to the second reset. The order of the && matters:
    // the drive is called only when the state asks for it.
    if (state != 6 && state != 7 && ops_.clearEncryptionInfo(h_, 1, 0) == 0) {
      return CallFailed("ORSEL_ClearEncryptionInfo");
    }
    if (ops_.resetAreaInfos(h_, 1, 0) == 0) return CallFailed("ORSEL_ResetAreaInfos after the fallback");
  }
  // The result is not looked at; the table and the lock state read after it decide whether the
  // reset worked.
  ops_.reconnectDevice(h_);
  const auto areas = Areas();
  if (!areas) return CallFailed("ORSEL_GetAreaInfos");
  // The number of entries is tested first, because entry 0 has no meaning in a table that lists
  // none. A sector count of all ones marks the entry as unallocated.
  if (ListedEntries(*areas) < 1 || Entry(*areas, 0).Allocated()) {
    return Outcome::Fail("the area table after the reset", "a first entry that is unallocated (all ones)",
                         ListedEntries(*areas) < 1 ? "no entry listed"
                                                   : "sectorCount " + std::to_string(Entry(*areas, 0).count));
  }
  return ExpectLockState(0, "after the reset");
}

// Sends the time as a 7-byte UTC record and reads it back. The drive's clock runs on in between,
// so the check accepts a window and not one exact second.
Outcome WriteChecks::SetClock(int64_t seconds) {
  const std::time_t when = seconds;
  std::tm utc{};
  gmtime_r(&when, &utc);
  uint8_t clock[kClockRecordSize];
  // tm_year counts from 1900 and tm_mon from 0. For kFixedClock they are 137 and 5, which gives
  // year 2037 and month 6, and the record 07 F5 06 0F 0C 22 38 in hex.
  PutBigEndian(clock, static_cast<uint64_t>(utc.tm_year) + 1900, 2);
  clock[2] = static_cast<uint8_t>(utc.tm_mon + 1);
  clock[3] = static_cast<uint8_t>(utc.tm_mday);
  clock[4] = static_cast<uint8_t>(utc.tm_hour);
  clock[5] = static_cast<uint8_t>(utc.tm_min);
  clock[6] = static_cast<uint8_t>(utc.tm_sec);
  // A steady clock is used because a change to the computer's own time during the call must not
  // widen or shrink the window. It starts before the set, so the whole exchange is counted.
  const auto start = std::chrono::steady_clock::now();
  if (ops_.setCurrentTime(h_, clock, kClockRecordSize) == 0) return CallFailed("ORSEL_SetCurrentTime");
  const auto times = Times();
  const auto passed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  if (!times) return CallFailed("ORSEL_GetTimeStatus");
  const Bytes sent(clock, clock + kClockRecordSize);
  // The flag is tested before the time is decoded, since the clock fields mean nothing while the
  // drive calls them invalid.
  if (((*times)[0] & 0x40) != 0) {
    return Outcome::Fail("the clock read back after it was set", "clockInvalid clear, " + ClockText(sent, 0),
                         "clockInvalid set");
  }
  const auto read = ClockSeconds(*times, 2);
  // The time read may not lie before the one sent. The elapsed time is cut to whole seconds, and 2
  // more are allowed for rounding: after 1.7 s, passed is 1 and up to 3 s later is accepted.
  if (!read || *read < seconds || *read > seconds + passed + 2) {
    return Outcome::Fail("the clock read back after it was set",
                         ClockText(sent, 0) + " (up to " + std::to_string(passed + 2) + " s later)",
                         ClockText(*times, 2));
  }
  return Outcome::Pass();
}

// Sets the period and compares it with what the drive then reports, so a value that is accepted
// but cut short or rounded fails.
Outcome WriteChecks::ErasePeriod(uint32_t seconds) {
  if (ops_.setErasePeriod(h_, seconds) == 0)
    return CallFailed("ORSEL_SetErasePeriod(" + std::to_string(seconds) + ")");
  const auto times = Times();
  if (!times) return CallFailed("ORSEL_GetTimeStatus");
  // Four big-endian bytes at offset 22; a period of 60 s reads as 00 00 00 3C.
  const uint64_t read = BigEndian(*times, 22, 4);
  if (read != seconds) {
    return Outcome::Fail("the erase period read back", "erasePeriodSeconds " + std::to_string(seconds),
                         "erasePeriodSeconds " + std::to_string(read));
  }
  return Outcome::Pass();
}

// Auth's test of a wrong password, on a record read twice and again after a
// status read, as Settings and Auth read it.
Outcome WriteChecks::WrongKeyRefused(const TestKey& wrong) const {
  // A non-zero result means the key was accepted, so this failure comes first: there is no refusal
  // to examine.
  if (ops_.authenticate(h_, 0, wrong.data()) != 0) {
    return Outcome::Fail("a wrong key", "result 0", "accepted (non-zero result)");
  }
  // The order of these four calls is the test itself. Two reads in a row show that reading does
  // not use up the record, and the third shows that a status read does not replace it.
  const ErrorRecord first = LastError();
  const ErrorRecord second = LastError();
  const auto status = Status();
  const ErrorRecord third = LastError();
  if (!first.IsWrongKeyAtAuthentication()) {
    return Outcome::Fail("the error record of the refusal", "errorCode 0, sense 05h or 02h/74h/40h",
                         first.Text());
  }
  if (!(second == first) || !(third == first)) {
    return Outcome::Fail("the error record read twice and after a status read", first.Text() + " each time",
                         second.Text() + ", then " + third.Text());
  }
  if (!status) return CallFailed("ORSEL_GetDeviceStatus");
  // Holds only while the limit has not been passed. The "limit" step makes its last attempt
  // without this method, because state 5 is expected there.
  if (LockState(*status) != 3) {
    return Outcome::Fail("the lock state after a wrong key within the limit", "lock state 3",
                         "lock state " + std::to_string(LockState(*status)));
  }
  return Outcome::Pass();
}

// Takes the drive from reset through areas, encryption, key, lock and key change to a lost key,
// then resets it again. Each Step call runs its body at once, so the lambdas may capture the keys
// and locals by reference.
void WriteChecks::Run() {
  const TestKey first;
  const TestKey second;
  // Each wrong key differs from its real one in a single bit of the last byte, so each refusal
  // also shows that the whole key is compared.
  const TestKey wrongFirst = first.Wrong();
  const TestKey wrongSecond = second.Wrong();

  Step("factory",
       "ORSEL_ResetAreaInfos: the drive returns to its factory layout (AreaTable, DeviceStatus lock state 0)",
       "ORSEL_ResetAreaInfos", "AreaTable", {}, [&] { return ResetLayout(); });
  Step("clock", "ORSEL_SetCurrentTime: a ClockRecord far from now reads back in TimeStatus to the second",
       "ORSEL_SetCurrentTime", "TimeStatus", {}, [&] { return SetClock(kFixedClock); });
  // Needs no earlier step, so it runs even if the far-off time failed, and it brings the drive's
  // clock back to the present.
  Step("clock now", "ORSEL_SetCurrentTime: the computer's time reads back in TimeStatus to the second",
       "ORSEL_SetCurrentTime", "TimeStatus", {}, [&] { return SetClock(std::time(nullptr)); });

  Step("areas", "ORSEL_SetAreaInfos: the planned normal and protected areas read back in the AreaTable",
       "ORSEL_SetAreaInfos", "AreaTable", {"factory"}, [&] {
         const auto areas = Areas();
         if (!areas) return CallFailed("ORSEL_GetAreaInfos");
         // Division drops a remainder: with 1001 sectors each area gets 500, the second starts at
         // 500, and the last sector stays unused.
         const uint64_t half = BigEndian(*areas, 4, 8) / 2;
         uint8_t entries[2 * kAreaEntrySize] = {};
         // Index 0 is the normal area and index 1 the protected one. The types are compared when
         // the table is read back; the flags are only sent.
         const uint8_t types[2] = {0x00, 0x40}, flags[2] = {0x41, 0xC1};
         for (uint64_t i = 0; i < 2; ++i) {
           uint8_t* entry = entries + i * kAreaEntrySize;
           entry[0] = types[i];
           entry[1] = flags[i];
           // The start is i * half, so the two areas touch without overlapping. Bytes 2 and 3 of
           // each entry stay zero from the initialiser.
           PutBigEndian(entry + 4, i * half, 8);
           PutBigEndian(entry + 12, half, 8);
         }
         if (ops_.setAreaInfos(h_, entries, sizeof entries, 0) == 0) return CallFailed("ORSEL_SetAreaInfos");
         const auto read = Areas();
         if (!read) return CallFailed("ORSEL_GetAreaInfos");
         // Two entries need a dataLength of at least 50, since (50 - 10) / 20 = 2. This is tested
         // before the loop so that it never compares an entry the table does not list.
         if (ListedEntries(*read) < 2) {
           return Outcome::Fail("entries listed after the layout", "2 entries (dataLength 50)",
                                "dataLength " + std::to_string(BigEndian(*read, 0, 2)));
         }
         for (std::size_t i = 0; i < 2; ++i) {
           const AreaEntry entry = Entry(*read, i);
           if (entry.type != types[i] || entry.start != i * half || entry.count != half) {
             return Outcome::Fail("entry " + std::to_string(i) + " read back",
                                  "type " + std::to_string(types[i]) + ", start " + std::to_string(i * half) +
                                      ", " + std::to_string(half) + " sectors",
                                  "type " + std::to_string(entry.type) + ", start " +
                                      std::to_string(entry.start) + ", " + std::to_string(entry.count) +
                                      " sectors");
           }
         }
         return Outcome::Pass();
       });
  Step("encryption", "ORSEL_SetEncryptionInfo: encryption is set on the protected area",
       "ORSEL_SetEncryptionInfo", "-", {"areas"}, [&] {
         return ops_.setEncryptionInfo(h_, 0, 1, 0) != 0 ? Outcome::Pass()
                                                         : CallFailed("ORSEL_SetEncryptionInfo");
       });
  // Puts the key `first` in force. The lock, unlock and key change steps below depend on it,
  // directly or through one another.
  Step("password", "ORSEL_SetAuthInfo_L1: the level-1 key is set with a failure limit of 3",
       "ORSEL_SetAuthInfo_L1", "AuthKey", {"encryption"}, [&] {
         return ops_.setAuthInfoL1(h_, first.data(), 1, 0, kRetryLimit, 0, 0, 0) != 0
                    ? Outcome::Pass()
                    : CallFailed("ORSEL_SetAuthInfo_L1");
       });
  Step("minute", "ORSEL_SetErasePeriod: 1 minute reads back as 60 s in TimeStatus", "ORSEL_SetErasePeriod",
       "TimeStatus", {"password"}, [&] { return ErasePeriod(kMinute); });
  Step("minutes",
       "ORSEL_SetErasePeriod: 999 minutes, the most the dialog allows, read back as 59940 s in TimeStatus",
       "ORSEL_SetErasePeriod", "TimeStatus", {"password"},
       [&] { return ErasePeriod(kMostMinutes * kMinute); });
  Step("locked", "ORSEL_ReconnectDevice: after the set-up the drive locks (DeviceStatus lock state 3)",
       "ORSEL_ReconnectDevice", "DeviceStatus", {"password"}, [&] {
         // Turning the idle lock off first means that a locked state seen afterwards comes from
         // the reconnect and not from a timer.
         if (ops_.setIdleLockPeriod(h_, 0) == 0) return CallFailed("ORSEL_SetIdleLockPeriod(0)");
         ops_.reconnectDevice(h_);
         return ExpectLockState(3, "after the reconnect");
       });
  // Uses up one wrong attempt. "unlocked" does not need this step, so a bad error record here does
  // not stop the right key from being tried.
  Step("wrong key", "ORSEL_Authenticate: a wrong key is refused with sense 05h or 02h/74h/40h in ErrorInfo",
       "ORSEL_Authenticate", "ErrorInfo", {"locked"}, [&] { return WrongKeyRefused(wrongFirst); });
  Step("unlocked", "ORSEL_Authenticate: the right key unlocks (DeviceStatus lock state 4)",
       "ORSEL_Authenticate", "DeviceStatus", {"locked"}, [&] {
         // A non-zero result is not enough; the drive must also report state 4, which the steps
         // that need "unlocked" build on.
         if (ops_.authenticate(h_, 0, first.data()) == 0)
           return CallFailed("ORSEL_Authenticate with the right key");
         return ExpectLockState(4, "after the right key");
       });
  Step("day", "ORSEL_SetErasePeriod: 1 day reads back as 86400 s in TimeStatus", "ORSEL_SetErasePeriod",
       "TimeStatus", {"unlocked"}, [&] { return ErasePeriod(kDay); });
  Step("days",
       "ORSEL_SetErasePeriod: 9999 days, the most the dialog allows, read back as 863913600 s in TimeStatus",
       "ORSEL_SetErasePeriod", "TimeStatus", {"unlocked"}, [&] { return ErasePeriod(kMostDays * kDay); });
  Step("wrong current",
       "ORSEL_ChangeAuthInfo_L1: a wrong current key is refused with sense 05h/74h/40h in ErrorInfo",
       "ORSEL_ChangeAuthInfo_L1", "ErrorInfo", {"unlocked"}, [&] {
         // The new key comes first and the current key second. Only the current key is wrong here,
         // so a refusal leaves `first` in force for the next step.
         if (ops_.changeAuthInfoL1(h_, second.data(), wrongFirst.data(), 1, 0, kRetryLimit, 0, 0, 0) != 0) {
           return Outcome::Fail("a change with a wrong current key", "result 0",
                                "accepted (non-zero result)");
         }
         const ErrorRecord refusal = LastError();
         // Stricter than the check at authentication: sense key 02h is accepted there but fails
         // here.
         if (!refusal.IsWrongKeyAtChange()) {
           return Outcome::Fail("the error record of the refusal", "errorCode 0, sense 05h/74h/40h",
                                refusal.Text());
         }
         return Outcome::Pass();
       });
  Step("changed",
       "ORSEL_ChangeAuthInfo_L1: the new key replaces the old one (after ORSEL_Logout and "
       "ORSEL_ReconnectDevice)",
       "ORSEL_ChangeAuthInfo_L1", "DeviceStatus", {"unlocked"}, [&] {
         if (ops_.changeAuthInfoL1(h_, second.data(), first.data(), 1, 0, kRetryLimit, 0, 0, 0) == 0) {
           return CallFailed("ORSEL_ChangeAuthInfo_L1 with the right current key");
         }
         if (ops_.logout(h_) == 0) return CallFailed("ORSEL_Logout");
         const auto status = Status();
         if (!status) return CallFailed("ORSEL_GetDeviceStatus after the logout");
         // Any state but 4 will do here, since the step only asks that the logout ended the
         // unlocked state.
         if (LockState(*status) == 4) {
           return Outcome::Fail("the lock state after ORSEL_Logout", "not unlocked (not 4)", "lock state 4");
         }
         ops_.reconnectDevice(h_);
         // The old key is tried before the new one, while the drive is not yet unlocked. This
         // order shows that the change replaced the key and did not just add a second one.
         if (ops_.authenticate(h_, 0, first.data()) != 0) {
           return Outcome::Fail("the old key after the change", "refused", "accepted");
         }
         if (ops_.authenticate(h_, 0, second.data()) == 0)
           return CallFailed("ORSEL_Authenticate with the new key");
         return ExpectLockState(4, "after the new key");
       });
  // Needs "changed" because `second` must be the key in force, and "wrong key" because the loop
  // repeats that same check. If that check had failed once, it would tell nothing new here.
  Step("limit",
       "ORSEL_Authenticate: wrong keys count against the limit: 3 refused, the 4th loses the key (lock state "
       "5)",
       "ORSEL_Authenticate", "DeviceStatus", {"changed", "wrong key"}, [&] {
         // Starts from a reconnected drive. The step passes only if the earlier refusals, such as
         // that of the old key in "changed", no longer count once the new key has been accepted.
         ops_.reconnectDevice(h_);
         for (uint32_t attempt = 1; attempt <= kRetryLimit; ++attempt) {
           Outcome refused = WrongKeyRefused(wrongSecond);
           if (!refused.passed) {
             // Put at the front so that the YAML block begins with which attempt went wrong, for
             // example "2 of 3".
             refused.diagnostics.insert(
                 refused.diagnostics.begin(),
                 {"attempt", std::to_string(attempt) + " of " + std::to_string(kRetryLimit)});
             return refused;
           }
         }
         // This is attempt 4 with a limit of 3. The result is still 0, as for the other refusals,
         // so only the lock state shows that the key is lost.
         if (ops_.authenticate(h_, 0, wrongSecond.data()) != 0) {
           return Outcome::Fail("the wrong key beyond the limit", "result 0", "accepted (non-zero result)");
         }
         return ExpectLockState(5, "after a wrong key beyond the limit");
       });
  // Lists no needs, so it runs with a valid handle whatever failed before. After a passed "limit"
  // step it meets state 5, where ResetLayout leaves the periods alone; after an early failure it
  // may have to clear a locked drive first.
  Step("reset",
       "ORSEL_ResetAreaInfos: the layout resets as Settings resets it (AreaTable, DeviceStatus lock state 0)",
       "ORSEL_ResetAreaInfos", "AreaTable", {}, [&] { return ResetLayout(); });
}

}  // namespace

// The object lives only for this call, so the references it holds to the operations and the report
// need to stay valid no longer than that.
void RunWriteChecks(const Operations& ops, TapReport& tap, ORSEL_HANDLE handle) {
  WriteChecks(ops, tap, handle, kHandlePoint).Run();
}

}  // namespace orselctrl::conformance

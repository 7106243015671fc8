// The checks that change nothing: safe on a drive in use.
#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "checks.h"
#include "civil_seconds.h"
#include "guarded_buffer.h"
#include "records.h"

namespace orselctrl::conformance {

namespace {

// More than any machine attaches; a count beyond it is looked at no further.
constexpr uint32_t kMostDrivesLooked = 4096;

// Selects the library call in Read and the rules in Differs and Problem; a new kind needs a case
// in all three, and a row in kRecords.
enum class Kind { kDeviceStatus, kAreaTable, kTimeStatus };

// One row of the table that drives the record checks. The name and the operation appear in the
// report, and size is the smallest length the library must accept.
struct RecordKind {
  Kind kind;
  const char* name;
  const char* operation;
  uint32_t size;
};

// Run goes through these rows in order. The status stands before the time record because judging
// the erase period needs a status already read.
constexpr RecordKind kRecords[] = {
    {Kind::kDeviceStatus, "DeviceStatus", "ORSEL_GetDeviceStatus", kDeviceStatusSize},
    {Kind::kAreaTable, "AreaTable", "ORSEL_GetAreaInfos", kAreaTableSize},
    {Kind::kTimeStatus, "TimeStatus", "ORSEL_GetTimeStatus", kTimeStatusSize},
};

// Two digits per byte for the half-open range from..to, cut at the end of the record, so bytes
// 0x0F 0xA5 give "0F A5" and a range past the end gives an empty text.
std::string Hex(const Bytes& bytes, std::size_t from, std::size_t to) {
  std::string text;
  char byte[4];
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) {
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
    std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
    if (!text.empty()) text += ' ';
    text += byte;
  }
  return text;
}

// One run over one drive. Run searches, collects the handles and sets handle_, then puts the three
// records through the same five checks and ends with the error record. The Check methods return an
// Outcome and leave reporting to Run, so that a point skipped for want of a handle still counts
// towards the plan.
class ReadChecks {
 public:
  // Both are held by reference and must outlive this object.
  ReadChecks(const Operations& ops, TapReport& tap) : ops_(ops), tap_(tap) {}

  ReadOutcome Run(uint32_t drive);

 private:
  // Hides the one difference between the three calls, the extra argument of the time read. The
  // result is passed on as it is, 0 meaning failure; a kind outside the enum counts as a failure
  // too.
  int32_t Read(Kind kind, ORSEL_HANDLE h, uint8_t* buffer, uint32_t length) const {
    switch (kind) {
      case Kind::kDeviceStatus:
        return ops_.getDeviceStatus(h, buffer, length);
      case Kind::kAreaTable:
        return ops_.getAreaInfos(h, buffer, length);
      case Kind::kTimeStatus:
        return ops_.getTimeStatus(h, buffer, length, 0);
    }
    return 0;
  }
  // To be called right after the failure it should explain, as another failed call may replace the
  // record.
  ErrorRecord LastError(ORSEL_HANDLE h) const {
    GuardedBuffer buffer(kErrorInfoSize, 0);
    ops_.getErrorInfo(h, buffer.data());
    return ErrorRecord::From(buffer.Record(kErrorInfoSize));
  }
  // The record read into a buffer of exactly its size, with `fill`.
  struct Answer {
    // The record is copied even when the result is 0 and then still shows the fill, so callers
    // look at the result before the bytes.
    int32_t result = 0;
    Bytes record;
    std::string outside;
    bool touchedOutside = false;
  };
  // The buffer is as long as the length told to the library, so the rear guard begins at exactly
  // the first byte the library may not write.
  Answer ReadWith(Kind kind, uint32_t length, uint8_t fill) const {
    GuardedBuffer buffer(length, fill);
    Answer answer;
    answer.result = Read(kind, handle_, buffer.data(), length);
    answer.record = buffer.Record(length);
    answer.touchedOutside = buffer.TouchedOutside().has_value();
    answer.outside = buffer.OutsideText();
    return answer;
  }

  // Answers what differs between two reads of a record taken `seconds`
  // apart, in the fields the programs read; empty when they agree.
  static std::string Differs(Kind kind, const Bytes& first, const Bytes& second, int64_t seconds);
  // Answers what the programs could not accept in the record; empty when fine.
  std::string Problem(Kind kind, const Bytes& record) const;

  Outcome CheckDocumentedSize(const RecordKind& record);
  Outcome CheckNoWriteOutside(const RecordKind& record);
  Outcome CheckShortLengthRefused(const RecordKind& record);
  Outcome CheckDecodes(const RecordKind& record);
  Outcome CheckRepeated(const RecordKind& record);

  const Operations& ops_;
  TapReport& tap_;
  ORSEL_HANDLE handle_ = 0;
  // Filled by CheckDocumentedSize when its two reads agree, and empty until then, which Problem
  // tests before relying on them.
  Bytes status_, table_;
};

// Both records must have their full documented size, as the offsets are read without a length
// check. Bytes outside the compared fields may differ freely.
std::string ReadChecks::Differs(Kind kind, const Bytes& first, const Bytes& second, int64_t seconds) {
  switch (kind) {
    case Kind::kDeviceStatus:
      // The whole byte is compared, not just the lock state bits within it.
      if (first[33] != second[33]) return "lock byte " + Hex(first, 33, 34) + ", then " + Hex(second, 33, 34);
      return {};
    case Kind::kAreaTable: {
      // Twelve bytes of header and 20 for each listed entry: with two entries, bytes 0 to 51 are
      // compared and the unused rest of the table is ignored. The length field lies within these
      // bytes, so a changed number of entries shows as well.
      const std::size_t end = 12 + ListedEntries(first) * kAreaEntrySize;
      if (!std::equal(first.begin(), first.begin() + static_cast<long>(end), second.begin())) {
        return "bytes 0-" + std::to_string(end - 1) + ": " + Hex(first, 0, 12) + " ..., then " +
               Hex(second, 0, 12) + " ...";
      }
      return {};
    }
    case Kind::kTimeStatus: {
      // Once this has passed, the flags of both reads are equal, so the clock test below needs to
      // look only at the first.
      if (first[0] != second[0]) return "time flags " + Hex(first, 0, 1) + ", then " + Hex(second, 0, 1);
      if (BigEndian(first, 22, 4) != BigEndian(second, 22, 4)) {
        return "erase period " + std::to_string(BigEndian(first, 22, 4)) + " s, then " +
               std::to_string(BigEndian(second, 22, 4)) + " s";
      }
      // Counters run with time: the second read may be later by the seconds between.
      const int64_t slack = seconds + 2;
      // The seconds measured are cut to whole ones, and the drive's counter steps on its own beat.
      // Reads 1.9 s apart are measured as 1 while the counter may move by 2, which the allowance
      // of 3 covers. Both values are made signed before subtracting, so that a counter running
      // backwards gives a negative number.
      const auto elapsed =
          static_cast<int64_t>(BigEndian(second, 18, 4)) - static_cast<int64_t>(BigEndian(first, 18, 4));
      if (elapsed < 0 || elapsed > slack) {
        return "elapsed seconds " + std::to_string(BigEndian(first, 18, 4)) + ", then " +
               std::to_string(BigEndian(second, 18, 4)) + " within " + std::to_string(seconds) + " s";
      }
      // Bit 0x40 marks a clock that is not valid; its bytes are then not compared.
      if ((first[0] & 0x40) == 0) {
        const auto a = ClockSeconds(first, 2), b = ClockSeconds(second, 2);
        // The empty optionals are ruled out before they are dereferenced. Comparing in seconds
        // since 1970 makes 23:59:59 and 00:00:01 of the next day 2 s apart, with no special case
        // for midnight.
        if (!a || !b || *b < *a || *b - *a > slack) {
          return "drive clock " + ClockText(first, 2) + ", then " + ClockText(second, 2) + " within " +
                 std::to_string(seconds) + " s";
        }
      }
      return {};
    }
  }
  return {};
}

std::string ReadChecks::Problem(Kind kind, const Bytes& record) const {
  switch (kind) {
    case Kind::kDeviceStatus: {
      // A key needs a protected area to keep encrypted.
      const uint8_t state = LockState(record);
      if (!HoldsKey(state) || table_.empty()) return {};
      for (std::size_t i = 0; i < ListedEntries(table_); ++i) {
        const AreaEntry entry = Entry(table_, i);
        if (entry.Allocated() && entry.type == 0x40) return {};
      }
      return "lock state " + std::to_string(state) +
             " (a key held) on a drive whose area table lists no protected area";
    }
    case Kind::kAreaTable: {
      const uint64_t length = BigEndian(record, 0, 2);
      // The length does not count its own two bytes: the other 10 header bytes and 20 per entry
      // give 30 for one entry and 510 for 25. Testing for less than 30 first matters, since the
      // subtraction is unsigned and a length of 4 would wrap to a huge number.
      if (length < 30 || (length - 10) % kAreaEntrySize != 0 ||
          (length - 10) / kAreaEntrySize > kMaxAreaEntries) {
        return "dataLength " + std::to_string(length) + ", not 10 + 20 x (1 to 25 entries)";
      }
      const uint64_t total = BigEndian(record, 4, 8);
      // Tested before the entries, which are measured against this total.
      if (total == 0) return "totalSectors 0";
      std::vector<AreaEntry> allocated;
      for (std::size_t i = 0; i < ListedEntries(record); ++i) {
        const AreaEntry entry = Entry(record, i);
        // The start and count of an unallocated entry are not judged, so they may hold anything.
        if (!entry.Allocated()) continue;
        // Written without start + count, which could overflow on a nonsensical record; testing the
        // start first keeps the subtraction from wrapping. With 1000 sectors, start 600 and count
        // 400 fit, while count 401 does not.
        if (entry.count == 0 || entry.start > total || entry.count > total - entry.start) {
          return "entry " + std::to_string(i) + " (start " + std::to_string(entry.start) + ", " +
                 std::to_string(entry.count) + " sectors) does not fit " + std::to_string(total) + " sectors";
        }
        for (const AreaEntry& other : allocated) {
          // Areas are half-open ranges, so neighbours may touch: 500 sectors at 0 and 500 at 500
          // do not overlap, because 500 < 500 is false. The sums cannot overflow, as both entries
          // were found to fit the total.
          if (entry.start < other.start + other.count && other.start < entry.start + entry.count) {
            return "entry " + std::to_string(i) + " (start " + std::to_string(entry.start) + ", " +
                   std::to_string(entry.count) + " sectors) overlaps the one at " +
                   std::to_string(other.start);
          }
        }
        // Added only after its own comparison, so an entry never meets itself and each pair is
        // compared once.
        allocated.push_back(entry);
      }
      return {};
    }
    case Kind::kTimeStatus: {
      // Only a clock that claims to be valid must hold a real date and time.
      if ((record[0] & 0x40) == 0 && !ClockSeconds(record, 2)) {
        return "clock marked valid but " + ClockText(record, 2) + " is no time";
      }
      const uint64_t period = BigEndian(record, 22, 4), elapsed = BigEndian(record, 18, 4);
      const bool expired = (record[0] & 0x80) != 0;
      // A period of 0 sets no limit. Otherwise reaching the period must show, either in the
      // expired bit or in a key no longer held: with a period of 3600, an elapsed 3599 is
      // accepted, but 3600 with neither sign is a problem. The lock state comes from the status
      // read kept earlier; without one the rule is not applied.
      if (period != 0 && !expired && !status_.empty() && HoldsKey(LockState(status_)) && elapsed >= period) {
        return "elapsed " + std::to_string(elapsed) + " s of an erase period of " + std::to_string(period) +
               " s, key still held (lock state " + std::to_string(LockState(status_)) + ") and not expired";
      }
      return {};
    }
  }
  return {};
}

Outcome ReadChecks::CheckDocumentedSize(const RecordKind& record) {
  const auto start = std::chrono::steady_clock::now();
  // The two fills are each other's complement, so a byte left unwritten differs in every bit: it
  // reads A5 first and 5A then. A single read could not tell a stale byte from a real value.
  const Answer a = ReadWith(record.kind, record.size, kFills[0]);
  const Answer b = ReadWith(record.kind, record.size, kFills[1]);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  // Must precede the comparison, since after a failed read the buffers hold only their fills,
  // which would be reported as a difference.
  if (a.result == 0 || b.result == 0) {
    return Outcome::Fail("the read of " + std::to_string(record.size) + " bytes failed", "non-zero result",
                         "0 with " + LastError(handle_).Text());
  }
  // A field left unwritten shows the buffer's fill, different in each read.
  if (const std::string differs = Differs(record.kind, a.record, b.record, seconds); !differs.empty()) {
    return Outcome::Fail(
        "reads into buffers of different fills differ: a field left unwritten, or one that changes",
        "the same fields whatever the buffer held", differs);
  }
  // Kept only after passing, so later checks never build on a record with unwritten fields.
  if (record.kind == Kind::kDeviceStatus) status_ = a.record;
  if (record.kind == Kind::kAreaTable) table_ = a.record;
  return Outcome::Pass();
}

Outcome ReadChecks::CheckNoWriteOutside(const RecordKind& record) {
  // The exact size, and a larger buffer: nothing before it, nothing past the length.
  for (const uint32_t length : {record.size, record.size + 16}) {
    // A stray write that happens to equal the fill is invisible; with the second fill the same
    // byte shows. The 16 extra bytes of the larger buffer lie within the length given, so writing
    // there is allowed.
    for (const uint8_t fill : kFills) {
      const Answer answer = ReadWith(record.kind, length, fill);
      // Looked at before the result, as a stray write counts even when the read also failed.
      if (answer.touchedOutside) {
        return Outcome::Fail("written outside the length given (" + std::to_string(length) + ")",
                             "no byte outside the buffer written", answer.outside);
      }
      if (answer.result == 0) {
        return Outcome::Fail("a read into " + std::to_string(length) + " bytes failed", "non-zero result",
                             "0 with " + LastError(handle_).Text());
      }
    }
  }
  return Outcome::Pass();
}

Outcome ReadChecks::CheckShortLengthRefused(const RecordKind& record) {
  for (const uint32_t length : {uint32_t{0}, record.size - 1}) {
    // Lengths 0 and size - 1 are the two ends of what is too short. At length 0 the buffer
    // consists of guards alone, so even the first byte written is noticed.
    for (const uint8_t fill : kFills) {
      const Answer answer = ReadWith(record.kind, length, fill);
      if (answer.result != 0) {
        return Outcome::Fail("a length of " + std::to_string(length) + " was accepted", "result 0",
                             "result " + std::to_string(answer.result));
      }
      if (answer.touchedOutside) {
        return Outcome::Fail("written past the length given (" + std::to_string(length) + ")",
                             "no byte outside the buffer written", answer.outside);
      }
      // Read after each refusal in turn, so one good record cannot cover for a later refusal that
      // left none.
      const ErrorRecord error = LastError(handle_);
      if (!error.DescribesFailure()) {
        return Outcome::Fail(
            "the error record after the refusal of " + std::to_string(length) + " bytes does not describe it",
            "an errorCode or sense data", error.Text());
      }
    }
  }
  return Outcome::Pass();
}

Outcome ReadChecks::CheckDecodes(const RecordKind& record) {
  // One fill is enough here, as CheckDocumentedSize is the check that looks for unwritten fields.
  const Answer answer = ReadWith(record.kind, record.size, 0);
  if (answer.result == 0)
    return Outcome::Fail("the read failed", "non-zero result", LastError(handle_).Text());
  if (const std::string problem = Problem(record.kind, answer.record); !problem.empty()) {
    return Outcome::Fail("a value the programs cannot take", "a record the programs accept", problem);
  }
  return Outcome::Pass();
}

Outcome ReadChecks::CheckRepeated(const RecordKind& record) {
  const auto start = std::chrono::steady_clock::now();
  // Other reads between, as the programs' timers make them, then two in a row.
  const Answer first = ReadWith(record.kind, record.size, 0);
  // The answers are dropped; these reads are there to show whether one record's read disturbs
  // another's. The record under test is among them.
  for (const RecordKind& other : kRecords) ReadWith(other.kind, other.size, 0);
  const Answer second = ReadWith(record.kind, record.size, 0);
  const Answer third = ReadWith(record.kind, record.size, 0);
  // Taken over all the reads, so it is an upper bound for either pair compared below.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  if (first.result == 0 || second.result == 0 || third.result == 0) {
    return Outcome::Fail("a read failed", "non-zero results", LastError(handle_).Text());
  }
  // The first pair has the other reads in between, the second none. Comparing neighbours rather
  // than first with third keeps a change from going unseen when the value returns to what it was.
  for (const auto& [earlier, later] : {std::pair{&first, &second}, std::pair{&second, &third}}) {
    if (const std::string differs = Differs(record.kind, earlier->record, later->record, seconds);
        !differs.empty()) {
      return Outcome::Fail("reads with nothing changed answer differently", "the same answer", differs);
    }
  }
  return Outcome::Pass();
}

ReadOutcome ReadChecks::Run(uint32_t drive) {
  ReadOutcome outcome;
  // A braced list is evaluated from left to right, so these are three searches in a known order.
  const uint32_t counts[3] = {ops_.searchDevices(), ops_.searchDevices(), ops_.searchDevices()};
  const uint32_t count = counts[0];
  tap_.Report("ORSEL_SearchDevices: the search is stable when nothing changes", "ORSEL_SearchDevices", "-",
              counts[1] == count && counts[2] == count
                  ? Outcome::Pass()
                  : Outcome::Fail("three searches in a row", "the same count three times",
                                  std::to_string(counts[0]) + ", " + std::to_string(counts[1]) + ", " +
                                      std::to_string(counts[2])));
  // With no drives found, any drive number ends here. Only the search point has been reported by
  // then, and the caller bails out with this text instead of finishing the plan.
  if (drive >= count) {
    outcome.couldNotRun = "no drive " + std::to_string(drive) + ": the search found " + std::to_string(count);
    return outcome;
  }

  // Every listed index, then one past the end.
  std::vector<ORSEL_HANDLE> handles;
  std::string noHandle;
  // Bounds the loop, and the memory for handles, when a library answers a nonsensical count.
  const uint32_t looked = std::min(count, kMostDrivesLooked);
  for (uint32_t i = 0; i < looked; ++i) {
    handles.push_back(ops_.getDeviceHandle(i));
    // Only the first index without a handle is kept for the message; the loop goes on, as the
    // later handles are needed below.
    if (handles.back() == 0 && noHandle.empty()) noHandle = "index " + std::to_string(i) + " gave 0";
  }
  const bool gotHandle = handles[drive] != 0;
  // From here on ReadWith reads this drive. A handle of 0 turns the points that need it into
  // skips.
  handle_ = handles[drive];
  tap_.Report("ORSEL_GetDeviceHandle: every listed index gives a handle", "ORSEL_GetDeviceHandle", "-",
              noHandle.empty()
                  ? Outcome::Pass()
                  : Outcome::Fail("a listed drive without a handle",
                                  "a non-zero handle for each of " + std::to_string(looked), noHandle));
  // Indexes start at 0, so the count itself is the first index not listed. Above the cap the call
  // is not made and 0 is assumed.
  const ORSEL_HANDLE pastEnd = count <= kMostDrivesLooked ? ops_.getDeviceHandle(count) : 0;
  tap_.Report("ORSEL_GetDeviceHandle: one past the end gives none", "ORSEL_GetDeviceHandle", "-",
              pastEnd == 0 ? Outcome::Pass()
                           : Outcome::Fail("index " + std::to_string(count) + " of " + std::to_string(count) +
                                               " drives",
                                           "handle 0", "handle " + std::to_string(pastEnd)));
  std::set<ORSEL_HANDLE> distinct;
  for (const ORSEL_HANDLE h : handles) {
    // Zeros are left out, as the point on listed indexes already reports them. Handles 5, 7, 7
    // give three handles but two distinct ones, and fail.
    if (h != 0) distinct.insert(h);
  }
  std::size_t given = 0;
  for (const ORSEL_HANDLE h : handles) given += h != 0 ? 1 : 0;
  if (given < 2) {
    tap_.Skip("ORSEL_GetDeviceHandle: distinct drives get distinct handles",
              "fewer than two drives with a handle");
  } else {
    tap_.Report(
        "ORSEL_GetDeviceHandle: distinct drives get distinct handles", "ORSEL_GetDeviceHandle", "-",
        distinct.size() == given
            ? Outcome::Pass()
            : Outcome::Fail("handles of the listed drives", std::to_string(given) + " distinct handles",
                            std::to_string(distinct.size()) + " distinct handles"));
  }

  const std::string needHandle = "needs a handle for drive " + std::to_string(drive);
  if (!gotHandle) {
    tap_.Skip("ORSEL_GetDeviceStatus: a handle stays usable after another search", needHandle);
  } else {
    // Only the effect of searching again matters, so the count is ignored; handle_ still comes
    // from the first round.
    ops_.searchDevices();
    GuardedBuffer status(kDeviceStatusSize, 0);
    const int32_t result = ops_.getDeviceStatus(handle_, status.data(), kDeviceStatusSize);
    tap_.Report("ORSEL_GetDeviceStatus: a handle stays usable after another search", "ORSEL_GetDeviceStatus",
                "DeviceStatus",
                result != 0 ? Outcome::Pass()
                            : Outcome::Fail("the status read with the handle from before the search",
                                            "non-zero result", "0 with " + LastError(handle_).Text()));
  }

  // A handle the library never gave: 0, and one beyond those it gave.
  ORSEL_HANDLE unknown = 0xFFFFFFFFu;
  while (std::find(handles.begin(), handles.end(), unknown) != handles.end()) --unknown;
  {
    GuardedBuffer status(kDeviceStatusSize, 0);
    // Handle 0 is tried first and the unknown one second, so the error record asked for below
    // belongs to the latest failure.
    const int32_t withZero = ops_.getDeviceStatus(0, status.data(), kDeviceStatusSize);
    const int32_t withUnknown = ops_.getDeviceStatus(unknown, status.data(), kDeviceStatusSize);
    tap_.Report("ORSEL_GetDeviceStatus: a bad handle fails", "ORSEL_GetDeviceStatus", "DeviceStatus",
                withZero == 0 && withUnknown == 0
                    ? Outcome::Pass()
                    : Outcome::Fail("status reads with handle 0 and handle " + std::to_string(unknown),
                                    "result 0 for both",
                                    std::to_string(withZero) + " and " + std::to_string(withUnknown)));
    // Asked with the same handle that just failed, which the library never gave out: the record
    // must be readable even then.
    const ErrorRecord error = LastError(unknown);
    tap_.Report("ORSEL_GetErrorInfo: after a bad handle the error record describes the failure",
                "ORSEL_GetErrorInfo", "ErrorInfo",
                error.DescribesFailure() ? Outcome::Pass()
                                         : Outcome::Fail("the error record of handle " +
                                                             std::to_string(unknown) + " after its failure",
                                                         "an errorCode or sense data", error.Text()));
  }

  // Each record: in the order the programs read them, the status first.
  using Check = Outcome (ReadChecks::*)(const RecordKind&);
  // CheckDocumentedSize stands first because it stores the records that Problem looks up.
  const std::pair<const char*, Check> checks[] = {
      {"answers with its documented size, every field the programs read filled",
       &ReadChecks::CheckDocumentedSize},
      {"never written outside the length given", &ReadChecks::CheckNoWriteOutside},
      {"a length too short is refused, nothing written past it, the error record describes it",
       &ReadChecks::CheckShortLengthRefused},
      {"decodes into values the programs accept", &ReadChecks::CheckDecodes},
      {"a repeated read gives the same answer", &ReadChecks::CheckRepeated},
  };
  // Three records with five checks make 15 points. With the seven before them and the two on the
  // error record after them, that is the 24 of kReadPoints.
  for (const RecordKind& record : kRecords) {
    for (const auto& [what, check] : checks) {
      const std::string description = std::string(record.operation) + ": " + record.name + ", " + what;
      if (!gotHandle) {
        // A skip is reported for each check rather than once per record, which keeps the number of
        // points equal to the plan.
        tap_.Skip(description, needHandle);
        continue;
      }
      tap_.Report(description, record.operation, record.name, (this->*check)(record));
    }
  }

  // The error record itself: 8 bytes, and it stays with the failure.
  const std::string errorSize =
      "ORSEL_GetErrorInfo: ErrorInfo is 8 bytes, every field filled, never written outside";
  const std::string errorStays =
      "ORSEL_GetErrorInfo: ErrorInfo describes the last failure, read twice and after a successful read";
  // Both points are skipped before returning, again to fill the plan, and the outcome keeps handle
  // 0.
  if (!gotHandle) {
    tap_.Skip(errorSize, needHandle);
    tap_.Skip(errorStays, needHandle);
    return outcome;
  }
  // A status read refused for its length; a library that writes anyway
  // writes into guard bytes, not into this program's stack.
  const auto failOnce = [&] {
    GuardedBuffer scratch(1, 0);
    return ops_.getDeviceStatus(handle_, scratch.data(), 1);
  };
  {
    Outcome size = Outcome::Pass();
    Bytes records[2];
    for (int i = 0; i < 2; ++i) {
      // The failure is provoked anew before each read, so both records describe the same refusal
      // and may differ only through the fill.
      failOnce();
      GuardedBuffer buffer(kErrorInfoSize, kFills[i]);
      ops_.getErrorInfo(handle_, buffer.data());
      records[i] = buffer.Record(kErrorInfoSize);
      if (buffer.TouchedOutside()) {
        size = Outcome::Fail("written outside the 8 bytes", "no byte outside the buffer written",
                             buffer.OutsideText());
        break;
      }
    }
    // Only bytes 0 to 6 are compared; byte 7 may keep the fill. The test of passed comes first
    // because leaving the loop early can leave the second record empty, and it must not be read
    // then.
    if (size.passed && !std::equal(records[0].begin(), records[0].begin() + 7, records[1].begin())) {
      size = Outcome::Fail("bytes 0-6 keep what the buffer held", "the same record whatever the buffer held",
                           Hex(records[0], 0, 7) + ", then " + Hex(records[1], 0, 7));
    }
    tap_.Report(errorSize, "ORSEL_GetErrorInfo", "ErrorInfo", size);
  }
  {
    Outcome stays = Outcome::Pass();
    // The calls are made first and judged afterwards, so that no call made for a message comes
    // between them and changes the record under test.
    const int32_t refused = failOnce();
    const ErrorRecord first = LastError(handle_);
    const ErrorRecord second = LastError(handle_);
    GuardedBuffer status(kDeviceStatusSize, 0);
    const int32_t read = ops_.getDeviceStatus(handle_, status.data(), kDeviceStatusSize);
    const ErrorRecord third = LastError(handle_);
    // The conditions follow the order of the calls, so the earliest cause is named: without a
    // refusal, for example, the records that follow mean nothing.
    if (refused != 0) {
      stays = Outcome::Fail("a status read into 1 byte was accepted", "result 0",
                            "result " + std::to_string(refused));
    } else if (!first.DescribesFailure()) {
      stays = Outcome::Fail("the record after a refused read", "an errorCode or sense data", first.Text());
    } else if (!(second == first)) {
      stays = Outcome::Fail("read twice", first.Text() + " twice", first.Text() + ", then " + second.Text());
    } else if (read == 0) {
      // If this read failed, the third record rightly describes the new failure, so it is reported
      // as the reason and not compared with the first.
      stays = Outcome::Fail("the status read between failed", "non-zero result", third.Text());
    } else if (!(third == first)) {
      stays = Outcome::Fail("read again after a successful status read", first.Text(), third.Text());
    }
    tap_.Report(errorStays, "ORSEL_GetErrorInfo", "ErrorInfo", stays);
  }
  // Set only when the run has come this far, so the write checks get a non-zero handle only after
  // the full set of read checks.
  outcome.handle = handle_;
  return outcome;
}

}  // namespace

// A fresh object per call, so no handle or stored record carries over from one drive to another.
ReadOutcome RunReadChecks(const Operations& ops, TapReport& tap, uint32_t drive) {
  return ReadChecks(ops, tap).Run(drive);
}

}  // namespace orselctrl::conformance

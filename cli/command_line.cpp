/*
 * Turns the words of a command line into one Request, or into the UsageError met first. Parser
 * walks the words once: a word that names an option is looked up in kOptions and its value read by
 * a small function for that kind of value, while other words give the command and, for
 * set-erase-period, its period. Checks that depend on the command wait until the walk is over,
 * because options may stand before it. The two name tables also serve CommandName and
 * CommandNamed, which work without a Parser. Amounts keep the unit they were written in; Seconds
 * and Amount convert them later.
 */
#include "cli/command_line.h"

#include <array>
#include <utility>

#include "base/decimal_count.h"
#include "base/time_units.h"
#include "cli/texts.h"

namespace cli {

namespace {

// The options that Parser records in options_ and Accepts judges by command. --help and --version
// have no entry, since Parse deals with them before any option is looked up.
enum class Option {
  kJson,
  kRaw,
  kYes,
  kPasswordFd,
  kLimit,
  kEraseAfter,
  kBefore,
  kDrive,
  kAskPassword,
  kTries,
  kTimeout,
  kInterval,
  kOutput,
  kWarning,
  kCritical
};

// One spelling of an option, dashes included. takesValue decides whether TakeOption uses up the
// next word or refuses a value attached to the option.
struct KnownOption {
  std::string_view name;
  Option option;
  bool takesValue;
};

// Two spellings may share one Option, but each name must be unique. A long form must stand before
// its short form: Missing names an option by its first entry here, so `status -w 3d` is refused
// with "--warning".
constexpr std::array kOptions{
    KnownOption{"--json", Option::kJson, false},
    KnownOption{"--raw", Option::kRaw, false},
    KnownOption{"--yes", Option::kYes, false},
    KnownOption{"--password-fd", Option::kPasswordFd, true},
    KnownOption{"--limit", Option::kLimit, true},
    KnownOption{"--erase-after", Option::kEraseAfter, true},
    KnownOption{"--before", Option::kBefore, true},
    KnownOption{"--drive", Option::kDrive, true},
    KnownOption{"--ask-password", Option::kAskPassword, false},
    KnownOption{"--tries", Option::kTries, true},
    KnownOption{"--timeout", Option::kTimeout, true},
    KnownOption{"--interval", Option::kInterval, true},
    KnownOption{"--output", Option::kOutput, true},
    KnownOption{"--warning", Option::kWarning, true},
    KnownOption{"--critical", Option::kCritical, true},
    // The monitoring plugins' short forms.
    KnownOption{"-w", Option::kWarning, true},
    KnownOption{"-c", Option::kCritical, true},
    KnownOption{"-t", Option::kTimeout, true},
};

// Read in both directions: word to command by Take and CommandNamed, command to word by
// CommandName. Command::kNone has no row, so no word can select it.
constexpr std::array<std::pair<std::string_view, Command>, 12> kCommands{{
    {"list", Command::kList},
    {"status", Command::kStatus},
    {"unlock", Command::kUnlock},
    {"setup", Command::kSetup},
    {"change-password", Command::kChangePassword},
    {"set-erase-period", Command::kSetErasePeriod},
    {"set-clock", Command::kSetClock},
    {"reset", Command::kReset},
    {"remind", Command::kRemind},
    {"watch", Command::kWatch},
    {"metrics", Command::kMetrics},
    {"check", Command::kCheck},
}};

// Whether the command takes the option at all; Missing asks this once the command is known.
// Conditions between options, such as --tries needing --ask-password, are checked there and not
// here.
bool Accepts(Command command, Option option) {
  switch (option) {
    case Option::kJson:
      return command == Command::kStatus || command == Command::kList;
    case Option::kRaw:
      return command == Command::kStatus;
    // Stated by exclusion, unlike the other cases: a command added later takes --drive unless it
    // is listed here.
    case Option::kDrive:
      return command != Command::kList && command != Command::kWatch && command != Command::kMetrics;
    case Option::kAskPassword:
    case Option::kTries:
      return command == Command::kUnlock;
    case Option::kTimeout:
      return command == Command::kUnlock || command == Command::kCheck;
    case Option::kYes:
      return command == Command::kReset;
    case Option::kPasswordFd:
      return command == Command::kUnlock || command == Command::kSetup || command == Command::kChangePassword;
    case Option::kLimit:
      return command == Command::kSetup || command == Command::kChangePassword;
    case Option::kEraseAfter:
      return command == Command::kSetup;
    case Option::kBefore:
      return command == Command::kRemind;
    case Option::kInterval:
      return command == Command::kWatch;
    case Option::kOutput:
      return command == Command::kMetrics;
    case Option::kWarning:
    case Option::kCritical:
      return command == Command::kCheck;
  }
  return false;
}

// A count and the unit letter written after it ("30d"): the count at most
// kMaxPeriodDigits digits, the unit one of `units`.
template <class Unit, std::size_t N>
std::optional<std::pair<uint32_t, Unit>> CountedUnit(std::string_view text,
                                                     const std::array<std::pair<char, Unit>, N>& units) {
  // An empty text must be turned away first, since back() on an empty view is undefined.
  if (text.empty()) return std::nullopt;
  for (const auto& [letter, unit] : units) {
    if (text.back() != letter) continue;
    // Everything before the last letter must be digits, so "30d" gives 30 and days, while "d" (no
    // digits) and "1d2d" (a letter among them) are refused.
    const std::optional<uint32_t> count =
        orsel::DecimalCount(text.substr(0, text.size() - 1), kMaxPeriodDigits);
    if (!count) return std::nullopt;
    return std::pair{*count, unit};
  }
  return std::nullopt;
}

// Periods have no hours: "12h" is refused as a period, yet is a good lead time by the table below.
constexpr std::array<std::pair<char, PeriodUnit>, 2> kPeriodUnits{
    {{'d', PeriodUnit::kDays}, {'m', PeriodUnit::kMinutes}}};
constexpr std::array<std::pair<char, LeadUnit>, 3> kLeadUnits{
    {{'d', LeadUnit::kDays}, {'h', LeadUnit::kHours}, {'m', LeadUnit::kMinutes}}};

// "off" yields a default-constructed PeriodArgument, distinct from nullopt, which means the text
// was not understood. A count of zero, as in "0d", passes here, whereas Lead refuses it.
std::optional<PeriodArgument> Period(std::string_view text) {
  if (text == "off") return PeriodArgument{};
  const auto counted = CountedUnit(text, kPeriodUnits);
  if (!counted) return std::nullopt;
  return PeriodArgument{counted->second, counted->first};
}

// "S", "S.f", "S.ff" or "S.fff" seconds, in milliseconds within the range.
std::optional<uint32_t> Interval(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // A dot promises one to three digits after it, so "1." and "1.2345" are refused. ".5" fails
  // below, where the empty whole part is no count.
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 3)) return std::nullopt;
  // Four digits keep the sum below within 32 bits: at most 9999 * 1000 + 999 = 9999999.
  const std::optional<uint32_t> seconds = orsel::DecimalCount(whole, 4);
  std::optional<uint32_t> thousandths = 0;
  if (!fraction.empty()) {
    thousandths = orsel::DecimalCount(fraction, 3);
    // Scales the fraction to thousandths by its written length, leading zeros included: "1.5"
    // gives 5, 50, 500 and so 1500 ms, while "1.05" gives 5, 50 and so 1050 ms.
    for (std::size_t digits = fraction.size(); thousandths && digits < 3; ++digits) *thousandths *= 10;
  }
  if (!seconds || !thousandths) return std::nullopt;
  const uint32_t millis = *seconds * 1000 + *thousandths;
  if (millis < kMinIntervalMilliseconds || millis > kMaxIntervalMilliseconds) return std::nullopt;
  return millis;
}

constexpr std::array<std::pair<char, ThresholdUnit>, 5> kThresholdUnits{{{'s', ThresholdUnit::kSeconds},
                                                                         {'m', ThresholdUnit::kMinutes},
                                                                         {'h', ThresholdUnit::kHours},
                                                                         {'d', ThresholdUnit::kDays},
                                                                         {'%', ThresholdUnit::kPercent}}};

// The seconds in one of `unit`; 1 for kPercent.
uint32_t UnitSeconds(ThresholdUnit unit) {
  switch (unit) {
    case ThresholdUnit::kMinutes:
      return orsel::kSecondsPerMinute;
    case ThresholdUnit::kHours:
      return orsel::kSecondsPerHour;
    case ThresholdUnit::kDays:
      return orsel::kSecondsPerDay;
    case ThresholdUnit::kSeconds:
    case ThresholdUnit::kPercent:
      break;
  }
  // A percentage counts as 1 so that callers can multiply without a special case: 20% stays 20.
  return 1;
}

// Reads a threshold such as "3d" or "20%". It does not go through CountedUnit, because the count
// may have the full nine digits here and the limit applies to the converted amount. Zero is
// accepted.
std::optional<Threshold> TimeLeft(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const auto& [letter, unit] : kThresholdUnits) {
    if (text.back() != letter) continue;
    const std::optional<uint32_t> count = orsel::DecimalCount(text.substr(0, text.size() - 1));
    if (!count) return std::nullopt;
    const uint64_t limit = unit == ThresholdUnit::kPercent ? kMaxThresholdPercent : kMaxThresholdSeconds;
    // The product needs 64 bits: 50000 days are 4320000000 seconds, which would wrap to 25032704
    // in 32 bits and could slip under the limit.
    if (uint64_t{*count} * UnitSeconds(unit) > limit) return std::nullopt;
    return Threshold{unit, *count};
  }
  return std::nullopt;
}

// A lead time of zero is refused along with unreadable text, so both end in the same error.
std::optional<LeadTime> Lead(std::string_view text) {
  const auto counted = CountedUnit(text, kLeadUnits);
  if (!counted || counted->first == 0) return std::nullopt;
  return LeadTime{counted->second, counted->first};
}

// Good for one Parse: request_, options_ and error_ gather state and are not reset between calls.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}

  orsel::Result<Request, UsageError> Parse() {
    // Looks through all the words beforehand, so that help and version are found even behind a
    // mistake that stops the loop below, after "--", or where an option's value would stand.
    for (std::string_view arg : args_) {
      if (arg == "--help" || arg == "-h") request_.help = true;
      if (arg == "--version") request_.version = true;
    }
    // Stops at the first error. TakeOption also moves index_ forward when it uses up the next word
    // as a value, so that word is not taken twice.
    for (index_ = 0; index_ < args_.size() && !error_; ++index_) Take(args_[index_]);
    // Help goes before version, and both before any error. A fresh Request drops half-read options
    // but keeps the command if the loop reached it: `setup --bogus --help` carries kSetup,
    // `--bogus setup --help` carries kNone.
    if (request_.help) return Request{.command = request_.command, .help = true};
    if (request_.version) return Request{.version = true};
    if (error_) return *error_;
    // Runs only after an error-free walk, when every option and the command have been seen.
    if (const std::optional<UsageError> missing = Missing()) return *missing;
    return request_;
  }

 private:
  void Take(std::string_view arg) {
    // Already noted by Parse; without this they would be reported as unknown options.
    if (arg == "--help" || arg == "-h" || arg == "--version") return;
    // A lone "-" counts as an ordinary word, and so does anything after "--", even if it starts
    // with a dash.
    if (arg.starts_with("-") && arg.size() > 1 && !afterDashes_) {
      if (arg == "--") {
        afterDashes_ = true;
        return;
      }
      TakeOption(arg);
      return;
    }
    if (request_.command == Command::kNone) {
      for (const auto& [name, command] : kCommands) {
        if (name == arg) {
          request_.command = command;
          return;
        }
      }
      Fail(texts::kUnknownCommand, arg);
      return;
    }
    // Only the first word after set-erase-period is its period; a second one falls through to the
    // extra-argument error.
    if (request_.command == Command::kSetErasePeriod && !request_.period) {
      TakePeriod(arg);
      return;
    }
    Fail(texts::kExtraArgument, arg);
  }

  void TakeOption(std::string_view arg) {
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (!arg.starts_with("--")) {
      // A short option's value may follow it at once, as getopt takes it: -w3d.
      name = arg.substr(0, 2);
      if (arg.size() > 2) value = arg.substr(2);
    } else if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
      // Splits at the first equals sign, so `--output=a=b` has the value "a=b".
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const KnownOption* known = nullptr;
    for (const KnownOption& candidate : kOptions) {
      if (candidate.name == name) known = &candidate;
    }
    // A value attached to a flag, as in `--json=1`, is reported as an unknown option with the
    // whole word quoted.
    if (known == nullptr || (!known->takesValue && value)) {
      Fail(texts::kUnknownOption, arg);
      return;
    }
    // Options may come before the command; they are checked against it at the end.
    options_.push_back(known->option);
    if (known->takesValue && !value) {
      if (index_ + 1 >= args_.size()) {
        Fail(texts::kMissingValue, name);
        return;
      }
      // The next word is the value whatever it looks like: in `--limit --json` the value is
      // "--json", which then fails as not a number.
      value = args_[++index_];
    }
    TakeValue(*known, value.value_or(std::string_view{}));
  }

  void TakeValue(const KnownOption& known, std::string_view value) {
    switch (known.option) {
      case Option::kJson:
        Set(request_.json, known.name);
        break;
      case Option::kRaw:
        Set(request_.raw, known.name);
        break;
      case Option::kYes:
        Set(request_.yes, known.name);
        break;
      case Option::kPasswordFd:
        if (const std::optional<uint32_t> fd = orsel::DecimalCount(value)) {
          // The cast cannot overflow: DecimalCount yields at most 999999999, below the largest
          // 32-bit int.
          SetOnce(request_.passwordFd, static_cast<int>(*fd), known.name);
        } else {
          Fail(texts::kNotANumber, value);
        }
        break;
      case Option::kLimit:
        if (const std::optional<uint32_t> limit = orsel::DecimalCount(value)) {
          SetOnce(request_.retryLimit, *limit, known.name);
        } else {
          Fail(texts::kNotANumber, value);
        }
        break;
      case Option::kDrive:
        SetNumber(request_.drive, value, known.name);
        break;
      case Option::kAskPassword:
        Set(request_.askPassword, known.name);
        break;
      case Option::kTries:
        SetNumber(request_.tries, value, known.name);
        break;
      case Option::kTimeout:
        SetNumber(request_.timeoutSeconds, value, known.name);
        break;
      case Option::kEraseAfter:
        // --erase-after shares request_.period with the plain argument of set-erase-period. The
        // slot must be tested before TakePeriod, which overwrites it.
        if (request_.period) {
          Fail(texts::kRepeatedOption, known.name);
        } else {
          TakePeriod(value);
        }
        break;
      case Option::kBefore:
        if (request_.before) {
          Fail(texts::kRepeatedOption, known.name);
        } else if (const std::optional<LeadTime> lead = Lead(value)) {
          request_.before = lead;
        } else {
          Fail(texts::kBadLeadTime, value);
        }
        break;
      case Option::kInterval:
        if (request_.intervalMilliseconds) {
          Fail(texts::kRepeatedOption, known.name);
        } else if (const std::optional<uint32_t> interval = Interval(value)) {
          request_.intervalMilliseconds = interval;
        } else {
          Fail(texts::kBadInterval, value);
        }
        break;
      case Option::kOutput:
        if (request_.output) {
          Fail(texts::kRepeatedOption, known.name);
        } else if (value.empty()) {
          Fail(texts::kMissingValue, known.name);
        } else {
          request_.output = std::string(value);
        }
        break;
      case Option::kWarning:
        TakeThreshold(request_.warning, value, known.name);
        break;
      case Option::kCritical:
        TakeThreshold(request_.critical, value, known.name);
        break;
    }
  }

  void TakeThreshold(std::optional<Threshold>& slot, std::string_view value, std::string_view name) {
    const std::optional<Threshold> threshold = TimeLeft(value);
    // A repeated option is reported as such even when its second value is also unreadable.
    if (slot) {
      Fail(texts::kRepeatedOption, name);
    } else if (!threshold) {
      Fail(texts::kBadThreshold, value);
    } else {
      slot = threshold;
    }
  }

  void TakePeriod(std::string_view text) {
    request_.period = Period(text);
    if (!request_.period) Fail(texts::kBadPeriod, text);
  }

  // Giving a flag twice is an error, although the second time would change nothing.
  void Set(bool& flag, std::string_view name) {
    if (flag) Fail(texts::kRepeatedOption, name);
    flag = true;
  }

  void SetNumber(std::optional<uint32_t>& slot, std::string_view value, std::string_view name) {
    if (const std::optional<uint32_t> number = orsel::DecimalCount(value)) {
      SetOnce(slot, *number, name);
    } else {
      Fail(texts::kNotANumber, value);
    }
  }

  template <class T>
  void SetOnce(std::optional<T>& slot, T value, std::string_view name) {
    // The slot is overwritten even on a repeat; the recorded error keeps that value from being
    // returned by Parse.
    if (slot) Fail(texts::kRepeatedOption, name);
    slot = value;
  }

  // The checks that need the whole line; the first that fails is the answer. The command comes
  // first, because Accepts has no meaning without one, then the options in the order they were
  // given.
  std::optional<UsageError> Missing() const {
    if (request_.command == Command::kNone) return UsageError{texts::kNoCommand};
    for (Option option : options_) {
      if (!Accepts(request_.command, option)) {
        for (const KnownOption& known : kOptions) {
          if (known.option == option) return UsageError{texts::kOptionNotForCommand, std::string(known.name)};
        }
      }
    }
    // One form of output.
    if (request_.raw && request_.json) return UsageError{texts::kJsonConflict, "--raw"};
    // The password comes from one place; tries and timeout are the asking's.
    if (request_.askPassword && request_.passwordFd)
      return UsageError{texts::kOptionsConflict, "--password-fd"};
    // No test of the command is needed, as Accepts leaves --tries to unlock alone. --timeout also
    // belongs to check, where it stands without --ask-password, so the next test must name unlock.
    if (!request_.askPassword && request_.tries) return UsageError{texts::kNeedsAskPassword, "--tries"};
    if (request_.command == Command::kUnlock && !request_.askPassword && request_.timeoutSeconds)
      return UsageError{texts::kNeedsAskPassword, "--timeout"};
    const bool needsLimit =
        request_.command == Command::kSetup || request_.command == Command::kChangePassword;
    if (needsLimit && !request_.retryLimit) return UsageError{texts::kMissingLimit};
    if (request_.command == Command::kSetup && !request_.period)
      return UsageError{texts::kMissingErasePeriod};
    if (request_.command == Command::kSetErasePeriod && !request_.period)
      return UsageError{texts::kMissingPeriod};
    return std::nullopt;
  }

  void Fail(orsel::SourceText text, std::string_view argument) {
    // The first error wins, so later ones cannot hide the cause.
    if (!error_) error_ = UsageError{text, std::string(argument)};
  }

  // Only a view: the caller's words must stay alive while Parse runs. Words kept for the answer
  // are handed on as std::string.
  std::span<const std::string_view> args_;
  std::size_t index_ = 0;
  bool afterDashes_ = false;
  Request request_;
  std::vector<Option> options_;
  std::optional<UsageError> error_;
};

}  // namespace

// 2h gives 7200. The result has 32 bits and is not checked here: for days, 49710 is the largest
// count that fits.
uint32_t LeadTime::Seconds() const {
  switch (unit) {
    case LeadUnit::kDays:
      return count * orsel::kSecondsPerDay;
    case LeadUnit::kHours:
      return count * orsel::kSecondsPerHour;
    case LeadUnit::kMinutes:
      break;
  }
  return count * orsel::kSecondsPerMinute;
}

// In seconds, or in percent for kPercent, so a caller must look at unit before comparing two
// amounts: "3d" gives 259200, "20%" gives 20. The range is checked in TimeLeft and not again here.
uint32_t Threshold::Amount() const {
  return count * UnitSeconds(unit);
}

orsel::Result<Request, UsageError> ParseCommandLine(std::span<const std::string_view> args) {
  return Parser(args).Parse();
}

std::string_view CommandName(Command command) {
  for (const auto& [name, candidate] : kCommands) {
    if (candidate == command) return name;
  }
  // Reached for kNone, which has no name in the table.
  return {};
}

// Finds the command without judging the rest of the line, so it answers even where
// ParseCommandLine would fail. It does not tell options from their values: the first word that
// spells a command counts, wherever it stands.
Command CommandNamed(std::span<const std::string_view> args) {
  for (std::string_view arg : args) {
    for (const auto& [name, command] : kCommands) {
      if (name == arg) return command;
    }
  }
  return Command::kNone;
}

}  // namespace cli

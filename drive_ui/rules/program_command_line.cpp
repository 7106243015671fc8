/*
 * Turns the arguments into a request, and the request into a start: either a dialog to open on a
 * drive, or an ending with its status and texts. Parsing and StartProgram only return values;
 * ReadProcessCommandLine does the writing, so the rules can be tested without capturing streams.
 * Usage errors carry source texts, which StartProgram translates when it builds the message.
 */
#include "drive_ui/rules/program_command_line.h"

#include <unistd.h>

#include <utility>
#include <vector>

#include "base/decimal_count.h"
#include "process/whole_buffer.h"
#include "text/message_catalogue.h"

namespace drive_ui {

namespace {

// The same words as orsel's for the same mistakes.
constexpr orsel::SourceText kUnknownOption = TR_NOOP("不明なオプションです");
constexpr orsel::SourceText kRepeatedOption = TR_NOOP("オプションが重複しています");
constexpr orsel::SourceText kMissingValue = TR_NOOP("オプションの値がありません");
constexpr orsel::SourceText kNotANumber = TR_NOOP("数値ではありません");
constexpr orsel::SourceText kExtraArgument = TR_NOOP("余分な引数です");

constexpr std::string_view kDrive = "--drive";

bool IsHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

// The number is judged before the repetition, so `--drive 1 --drive x` reports `x` as not a
// number. A second valid value is refused even when it equals the first. On an error `drive` keeps
// its value.
std::optional<ProgramUsageError> TakeDrive(std::optional<uint32_t>& drive, std::string_view value) {
  const std::optional<uint32_t> number = orsel::DecimalCount(value);
  if (!number) return ProgramUsageError{kNotANumber, std::string(value)};
  if (drive) return ProgramUsageError{kRepeatedOption, std::string(kDrive)};
  drive = number;
  return std::nullopt;
}

std::string HelpText(Program program) {
  switch (program) {
    case Program::kSettings:
      return orsel::Tr(TR_NOOP(
          "使い方: Settings [--drive N]\n"
          "Orselドライブの領域、パスワード、自動消去の期間と時刻を設定します。\n"
          "\n"
          "  --drive N   orsel list の番号 N のドライブを開きます (ドライブが複数あるときに使います)。\n"
          "  --help      このヘルプを表示します。\n"
          "  --version   バージョンを表示します。\n"
          "\n"
          "終了ステータス: 0 終了、2 使い方の誤り、4 番号 N のドライブがありません。\n"));
    case Program::kAuth:
      return orsel::Tr(TR_NOOP(
          "使い方: Auth [--drive N]\n"
          "Orselドライブのパスワードを認証して、ロックを解除します。\n"
          "\n"
          "  --drive N   orsel list の番号 N のドライブを開きます (ドライブが複数あるときに使います)。\n"
          "  --help      このヘルプを表示します。\n"
          "  --version   バージョンを表示します。\n"
          "\n"
          "終了ステータス: 0 終了、2 使い方の誤り、4 番号 N のドライブがありません。\n"));
  }
  return {};
}

orsel::SourceText SeeHelp(Program program) {
  return program == Program::kSettings ? TR_NOOP("詳しくは Settings --help を参照して下さい。")
                                       : TR_NOOP("詳しくは Auth --help を参照して下さい。");
}

}  // namespace

std::string_view ProgramName(Program program) {
  return program == Program::kSettings ? "Settings" : "Auth";
}

orsel::Result<ProgramRequest, ProgramUsageError> ParseProgramCommandLine(
    std::span<const std::string_view> args) {
  ProgramRequest request;
  // A first pass looks for help and version alone, before any option is judged, so no mistake can
  // hide them. It does not tell options from values: `--drive --help` asks for help.
  for (std::string_view arg : args) {
    if (IsHelp(arg)) return ProgramRequest{.help = true};
    // Only noted here, since a --help further on still outranks it.
    if (arg == "--version") request.version = true;
  }
  if (request.version) return ProgramRequest{.version = true};
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    std::optional<ProgramUsageError> error;
    // The `=` belongs to the prefix, so `--drivex=1` falls through to the unknown options.
    // `--drive=` hands over an empty value, which is refused as not a number.
    if (arg.starts_with(std::string(kDrive) + "=")) {
      error = TakeDrive(request.drive, arg.substr(kDrive.size() + 1));
    } else if (arg == kDrive) {
      if (index + 1 >= args.size()) return ProgramUsageError{kMissingValue, std::string(kDrive)};
      // Steps over the value as well, so the `-1` in `--drive -1` is judged as a number and not as
      // an unknown option.
      error = TakeDrive(request.drive, args[++index]);
    } else if (arg.starts_with("-") && arg.size() > 1) {
      error = ProgramUsageError{kUnknownOption, std::string(arg)};
    } else {
      // A lone `-` and an empty argument end up here too.
      error = ProgramUsageError{kExtraArgument, std::string(arg)};
    }
    if (error) return *error;
  }
  return request;
}

ProgramStart StartProgram(Program program, std::span<const std::string_view> args) {
  const orsel::Result<ProgramRequest, ProgramUsageError> parsed = ParseProgramCommandLine(args);
  if (!parsed) {
    const ProgramUsageError& error = parsed.Error();
    const std::string prefix = std::string(ProgramName(program)) + ": ";
    std::string err = prefix + orsel::Tr(error.text);
    // The argument is empty for `--drive=`; the message then ends after its text, without a
    // trailing colon.
    if (!error.argument.empty()) err += ": " + error.argument;
    err += "\n" + prefix + orsel::Tr(SeeHelp(program)) + "\n";
    return ProgramEnding{.status = orsel::ExitStatus::kUsage, .err = std::move(err)};
  }
  if (parsed->help) return ProgramEnding{.out = HelpText(program)};
  if (parsed->version)
    return ProgramEnding{.out = std::string(ProgramName(program)) + " " ORSEL_VERSION "\n"};
  return DialogStart{parsed->drive};
}

ProgramStart ReadProcessCommandLine(Program program, int argc, char** argv) {
  // The texts before wx starts come from the same catalogue wx takes up later.
  orsel::UseUserCatalogue();
  // With an argc of 0 there is no program name to skip, and the range stays empty. The views point
  // into argv; the results copy what they keep.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ProgramStart start = StartProgram(program, args);
  if (!start) {
    orsel::WriteFull(STDOUT_FILENO, start.Error().out);
    orsel::WriteFull(STDERR_FILENO, start.Error().err);
  }
  return start;
}

orsel::ExitStatus ExitStatusOf(orsel::DiscoveryOutcome outcome) {
  return outcome == orsel::DiscoveryOutcome::kNoSuchDrive ? orsel::ExitStatus::kNoDrive
                                                          : orsel::ExitStatus::kDone;
}

}  // namespace drive_ui

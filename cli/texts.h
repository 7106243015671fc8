// Every text the terminal shows of its own, in one place (the session
// notifier keeps its own, notifier/texts.h). Each literal is marked
// with TR_NOOP, a count's forms with TR_PLURAL_NOOP (po/update.sh collects
// them), and is translated where it is shown (Translate(), orsel::TrCount);
// so are the fixed texts it shares with the dialogs (the rules' constants).
// Texts the shared rules compose (the device error text, capacities, clocks,
// remaining time) are shown as the rules give them.
#pragma once

#include <string>

#include "device/drive_discovery.h"
#include "text/translation.h"

namespace cli {

// `text` in the user's language, once a catalogue is in use.
std::string Translate(orsel::SourceText text);

namespace texts {

// Usage errors, followed by ": " and the argument concerned where there is one.
inline constexpr orsel::SourceText kNoCommand = TR_NOOP("コマンドを指定して下さい。");
// No closing 。 here, as ": " and the argument can follow; usage texts that do end in 。 are
// complete sentences. Keep that split in new texts and in translations.
inline constexpr orsel::SourceText kUnknownCommand = TR_NOOP("不明なコマンドです");
inline constexpr orsel::SourceText kUnknownOption = TR_NOOP("不明なオプションです");
// For an option that exists but belongs to another command, so that the user is not told it is
// unknown.
inline constexpr orsel::SourceText kOptionNotForCommand = TR_NOOP("このコマンドには使えないオプションです");
inline constexpr orsel::SourceText kRepeatedOption = TR_NOOP("オプションが重複しています");
inline constexpr orsel::SourceText kMissingValue = TR_NOOP("オプションの値がありません");
inline constexpr orsel::SourceText kNotANumber = TR_NOOP("数値ではありません");
// The minutes stop at 999 and there is no unit for hours. The same ranges are written out in
// kDrivePeriodNotShown, kProgramHelp, kSetupHelp and kSetErasePeriodHelp, so a change here has to
// reach those too.
inline constexpr orsel::SourceText kBadPeriod =
    TR_NOOP("期間は Nd (1〜9999 日)、Nm (1〜999 分) または off で指定して下さい");
// Wider than kBadPeriod: hours are allowed, each unit goes up to 9999, and there is no `off`.
// 1000m is therefore a valid lead time but not a valid erase period.
inline constexpr orsel::SourceText kBadLeadTime =
    TR_NOOP("--before は Nd (日)、Nh (時間) または Nm (分) で、N は 1〜9999 で指定して下さい");
inline constexpr orsel::SourceText kExtraArgument = TR_NOOP("余分な引数です");
// --limit has no default: the help of setup and of change-password shows it without brackets.
inline constexpr orsel::SourceText kMissingLimit = TR_NOOP("--limit N を指定して下さい。");
// Leaving the option out does not mean "no erasure"; that has to be said with `off`.
inline constexpr orsel::SourceText kMissingErasePeriod = TR_NOOP("--erase-after PERIOD を指定して下さい。");
// For set-erase-period, where PERIOD is a plain argument and has no option name to mention.
inline constexpr orsel::SourceText kMissingPeriod = TR_NOOP("PERIOD を指定して下さい。");
// The range 1 to 99 is repeated in kSetupHelp and kChangePasswordHelp.
inline constexpr orsel::SourceText kLimitOutOfRange =
    TR_NOOP("パスワード認証失敗制限回数は 1〜99 で指定して下さい。");
inline constexpr orsel::SourceText kBadPasswordFd = TR_NOOP("パスワードを読むファイル記述子が開いていません");
inline constexpr orsel::SourceText kSeeHelp = TR_NOOP("詳しくは orsel --help を参照して下さい。");
// The unlock help gives two forms: --password-fd goes with the first, --tries and --timeout with
// the second. This text covers an option that cannot join --ask-password; kNeedsAskPassword covers
// the opposite mistake.
inline constexpr orsel::SourceText kOptionsConflict =
    TR_NOOP("--ask-password と一緒には使えないオプションです");
inline constexpr orsel::SourceText kJsonConflict = TR_NOOP("--json と一緒には使えないオプションです");
inline constexpr orsel::SourceText kNeedsAskPassword =
    TR_NOOP("--ask-password と一緒にだけ使えるオプションです");
// The same range as in kUnlockHelp, which also gives the default of 3.
inline constexpr orsel::SourceText kBadTries = TR_NOOP("--tries は 1〜99 で指定して下さい。");
// 0 is inside the range because it means no limit; the upper end, 86400 seconds, is one day.
inline constexpr orsel::SourceText kBadTimeout = TR_NOOP("--timeout は 0〜86400 秒で指定して下さい。");
// A percentage is a share of the erase period: 50% of a 10-day period is 5 days. It stops at 99
// because a threshold has to be shorter than the period, as kCheckHelp says.
inline constexpr orsel::SourceText kBadThreshold = TR_NOOP(
    "--warning と --critical は Ns (秒)、Nm (分)、Nh (時間)、Nd (日) で 9999 日まで、"
    "または N% (期間に対する割合、0〜99) で指定して下さい");

// Choosing among several drives.
inline constexpr orsel::SourceText kChooseDrive =
    TR_NOOP("--drive N でドライブを選んで下さい (一覧は orsel list で表示します)。");
// Shares the constant the dialogs use, so the wording has one source and one translation; that is
// why no TR_NOOP stands here.
inline constexpr orsel::SourceText kNoSuchDrive = orsel::kNoSuchDriveText;

// Passwords.
inline constexpr orsel::SourceText kPasswordPrompt = TR_NOOP("パスワード: ");
// Terminal prompts end in ": " with the space included, so what follows does not touch the colon.
// Translations have to keep it.
inline constexpr orsel::SourceText kCurrentPasswordPrompt = TR_NOOP("現在のパスワード: ");
inline constexpr orsel::SourceText kNewPasswordPrompt = TR_NOOP("新しいパスワード: ");
// The new password is asked for twice; kPasswordsDiffer is the text for two entries that do not
// match.
inline constexpr orsel::SourceText kConfirmPasswordPrompt = TR_NOOP("新しいパスワード(確認): ");
inline constexpr orsel::SourceText kNoPassword = TR_NOOP("パスワードが入力されていません。");
inline constexpr orsel::SourceText kPasswordTooLong = TR_NOOP("パスワードが長すぎます。");
inline constexpr orsel::SourceText kPasswordNotText = TR_NOOP("パスワードが UTF-8 の文字列ではありません。");
inline constexpr orsel::SourceText kPasswordsDiffer =
    TR_NOOP("新しいパスワードと確認のパスワードが一致しません。");
// The reason to warn before a password is typed: the count is kept by the drive, not by this
// program, so starting the command again does not reset it.
inline constexpr orsel::SourceText kEveryAttemptCounts =
    TR_NOOP("ドライブは間違ったパスワードをすべて数えます。失敗が制限回数を超えるとドライブは失われます。");
// Ends in a bare colon, unlike the terminal prompts above; keep that difference when translating.
inline constexpr orsel::SourceText kAskPasswordPrompt = TR_NOOP("Orselドライブのパスワード:");
// The general failure. Running out of time has its own text below, which names --timeout so that
// the user knows what to change.
inline constexpr orsel::SourceText kAskPasswordFailed =
    TR_NOOP("systemd-ask-password からパスワードを受け取れませんでした。");
inline constexpr orsel::SourceText kAskPasswordTimedOut =
    TR_NOOP("--timeout の時間内に systemd-ask-password からパスワードを受け取れませんでした。");

// Refusals of orsel's own.
inline constexpr orsel::SourceText kAnotherCopyRuns = TR_NOOP("別の設定ツールがこのドライブを使用中です。");
// For a drive whose areas are already set up. One left half-way by an interrupted setup gets
// kSetupLeftPartWay, because the way out differs: reset first, then setup again.
inline constexpr orsel::SourceText kAlreadyConfigured =
    TR_NOOP("領域設定済みのドライブです。初期設定はできません。");
inline constexpr orsel::SourceText kNoProtectedArea =
    TR_NOOP("このドライブでは、パスワードと自動消去の期間は設定できません。");
// Without a terminal nobody can answer the question, so the text names --yes, the option that
// replaces the answer.
inline constexpr orsel::SourceText kNoConfirmation =
    TR_NOOP("確認できる端末がありません。初期化するには --yes を指定して下さい。");
// Made to follow a question on the same line, hence the space at each end. The capital N marks
// "no" as the answer taken by default, and a translation has to leave it so.
inline constexpr orsel::SourceText kYesNo = TR_NOOP(" [y/N] ");
inline constexpr orsel::SourceText kAlreadyUnlocked = TR_NOOP("ドライブはすでにアンロック状態です。");
inline constexpr orsel::SourceText kSetupLeftPartWay = TR_NOOP(
    "ドライブには途中まで書き込まれた設定が残っています。orsel reset で初期化してから、もう一度 orsel setup "
    "を実行して下さい。");
// A drive can hold a period the tools cannot express: 60000 seconds are 1000 minutes, past the
// limit of 999, and not a whole number of days. The two literals are joined by the compiler inside
// the command name, so the space after `orsel` must stay.
inline constexpr orsel::SourceText kDrivePeriodNotShown = TR_NOOP(
    "このドライブの自動消去期間は、設定ツールで表示できる範囲 (1〜999 分、1〜9999 日) にありません。orsel "
    "set-erase-period で期間を設定してから、もう一度 orsel change-password を実行して下さい。");
// Names the command to run first. The space before the closing quote separates `orsel unlock` from
// the particle that begins the next literal.
inline constexpr orsel::SourceText kResetNeedsUnlock = TR_NOOP(
    "パスワードが設定されたドライブは、アンロック状態でなければ初期化できません。orsel unlock "
    "でアンロックしてから、もう一度 orsel reset を実行して下さい。");

// Status. Labels end with ": ".
inline constexpr orsel::SourceText kLockStateLabel = TR_NOOP("ロック状態: ");
inline constexpr orsel::SourceText kLevel2Label = TR_NOOP("L2パスワード: ");
// This and kNotSet are the values after kLevel2Label; the JSON gives the same fact as true or
// false.
inline constexpr orsel::SourceText kSet = TR_NOOP("設定済み");
inline constexpr orsel::SourceText kNotSet = TR_NOOP("未設定");
inline constexpr orsel::SourceText kDriveClockLabel = TR_NOOP("ドライブ時刻: ");
inline constexpr orsel::SourceText kErasePeriodLabel = TR_NOOP("自動消去期間: ");
// Stands for a period of 0 seconds, in place of a list of units that would be empty.
inline constexpr orsel::SourceText kEraseOff = TR_NOOP("なし");
// The units of an erase period told to the second.
inline constexpr orsel::PluralText kDays = TR_PLURAL_NOOP("%d 日", "%d 日");
// Japanese has a single form, so both arguments are alike; two are still needed because other
// languages choose between them, as English does with "1 day" and "30 days". %d is replaced by the
// count and must remain in each form.
inline constexpr orsel::PluralText kHours = TR_PLURAL_NOOP("%d 時間", "%d 時間");
inline constexpr orsel::PluralText kMinutes = TR_PLURAL_NOOP("%d 分", "%d 分");
// Needed because the drive can hold a period that is not in whole minutes, such as 59 seconds, and
// status tells it exactly.
inline constexpr orsel::PluralText kSeconds = TR_PLURAL_NOOP("%d 秒", "%d 秒");
// The line is left out altogether when the erase period is 0, as there is nothing to count down.
inline constexpr orsel::SourceText kRemainingLabel = TR_NOOP("残り時間: ");
// These names are for people and are shown in brackets after the state's number, as in `0 (認証不要)`.
// Scripts get the fixed words of LockStateName(), so rewording or translating here does not affect
// them.
inline constexpr orsel::SourceText kLockStateNoAuthentication = TR_NOOP("認証不要");
inline constexpr orsel::SourceText kLockStateLevel2Locked = TR_NOOP("L2パスワード認証待ち");
inline constexpr orsel::SourceText kLockStateLocked = TR_NOOP("パスワード認証待ち");
inline constexpr orsel::SourceText kLockStateUnlocked = TR_NOOP("アンロック");
inline constexpr orsel::SourceText kLockStateLost = TR_NOOP("ドライブ喪失");
// For a state number without a name of its own; the number printed beside it still tells which one
// it was.
inline constexpr orsel::SourceText kLockStateUnknown = TR_NOOP("不明");

// --interval of orsel watch.
inline constexpr orsel::SourceText kBadInterval =
    TR_NOOP("--interval は 0.1〜3600 の秒数 (小数点以下 3 桁まで) で指定して下さい");

// orsel metrics --output. Followed by ": ", the file's path and the system's reason.
inline constexpr orsel::SourceText kCannotWriteMetrics = TR_NOOP("メトリクスのファイルを書き込めません");
// Why its folder is refused: a symlink in a folder others may write.
inline constexpr orsel::SourceText kUntrustedLinkOnTheWay =
    TR_NOOP("途中のシンボリックリンクは、ほかのユーザーも書き換えられるフォルダーにあるため、たどりません");

// A drive whose sizes do not add up: nothing of them is shown.
inline constexpr orsel::SourceText kDamagedAreaTable = TR_NOOP("ドライブの領域情報が壊れています。");

// Help.
inline constexpr orsel::SourceText kProgramHelp = TR_NOOP(
    "使い方: orsel [--drive N] COMMAND [OPTIONS]\n"
    "       orsel [COMMAND] --help | --version\n"
    "\n"
    "Orselドライブを端末やスクリプトから設定・認証します。\n"
    "\n"
    "コマンド:\n"
    "  list [--json]                             ライブラリが見つけたドライブを一覧表示します\n"
    "  status [--json | --raw]                   ドライブの状態を表示します\n"
    "  unlock [--password-fd N | --ask-password] パスワードを認証します\n"
    "  setup --limit N --erase-after PERIOD      未設定のドライブを初期設定します\n"
    "  change-password --limit N                 パスワードを変更します\n"
    "  set-erase-period PERIOD                   自動消去の期間を設定します\n"
    "  set-clock                                 ドライブの時刻をこのコンピュータの時刻に合わせます\n"
    "  reset [--yes]                             領域設定を初期化します\n"
    "  remind [--before PERIOD]                  自動消去が近づいたらデスクトップに通知します\n"
    "  watch [--interval SECONDS]                ロックされたドライブの接続をデスクトップに通知します\n"
    "  metrics [--output FILE]                   すべてのドライブを Prometheus の形式で出力します\n"
    "  check [-w D] [-c D] [-t SECONDS]          監視プラグインとしてドライブを検査します\n"
    "\n"
    "--drive N は list の番号 N のドライブを選びます (list、watch、metrics 以外のすべてのコマンド)。\n"
    "ドライブが複数あるときは必要です (remind はなければすべてのドライブを見ます)。\n"
    "PERIOD は Nd (1〜9999 日)、Nm (1〜999 分) または off です。\n"
    "パスワードは端末からエコーなしで、端末でなければ標準入力から 1 行ずつ、\n"
    "--password-fd N ではファイル記述子 N から 1 行ずつ読みます。\n"
    "\n"
    "終了ステータス: 0 成功、1 ドライブが拒否または失敗 (reset の確認で\n"
    "いいえと答えたときも)、2 使い方の誤り、3 パスワードの誤り、\n"
    "4 ドライブが見つからないか、--drive なしで複数あります。\n"
    "各コマンドの説明: orsel COMMAND --help\n");
// The columns described here are those of ListText(): index, lock state, total capacity. Each help
// text is one message, so it is translated as a whole, with the line breaks and the spaces that
// align the options.
inline constexpr orsel::SourceText kListHelp = TR_NOOP(
    "使い方: orsel list [--json]\n"
    "\n"
    "ライブラリが見つけたドライブを 1 行に 1 台ずつ、番号、ロック状態、\n"
    "合計容量で表示します。番号は --drive N に指定します。\n"
    "  --json    1 つの JSON オブジェクトで出力します\n");
// --json and --raw are alternatives. An unreadable record does not end the raw output: the error
// information of that failure takes its place.
inline constexpr orsel::SourceText kStatusHelp = TR_NOOP(
    "使い方: orsel status [--json | --raw] [--drive N]\n"
    "\n"
    "ロック状態、L2パスワードの有無、容量、領域一覧、ドライブ時刻、\n"
    "自動消去の期間と残り時間を表示します。\n"
    "  --json    1 つの JSON オブジェクトで出力します\n"
    "  --raw     ライブラリが返したレコードをそのままバイト列 (16 進) で、\n"
    "            各フィールドの値を添えて出力します (不具合の報告用)。\n"
    "            読めなかったレコードの代わりには、その失敗のエラー情報を出力します\n");
// The three tries on a terminal are the same number as the default of --tries. --timeout limits
// each attempt, not the whole command: 3 tries at 60 seconds may wait 180.
inline constexpr orsel::SourceText kUnlockHelp = TR_NOOP(
    "使い方: orsel unlock [--password-fd N] [--drive N]\n"
    "       orsel unlock --ask-password [--tries N] [--timeout SECONDS] [--drive N]\n"
    "\n"
    "パスワードを認証し、保護領域を使えるようにします。端末では間違えると\n"
    "3 回まで尋ねます。間違ったパスワードはすべてドライブが数えます。\n"
    "  --password-fd N       パスワードをファイル記述子 N から読みます\n"
    "  --ask-password        systemd-ask-password で尋ねます。ドライブがなければ\n"
    "                        終了ステータス 4、アンロック済みなら 0 で、何も尋ねません\n"
    "  --tries N             --ask-password で尋ねる回数 (1〜99、既定 3)\n"
    "  --timeout SECONDS     1 回ごとの待ち時間の上限。systemd-ask-password にも\n"
    "                        渡します (0 は無制限)\n");
// Both --limit and --erase-after are required, which is why the usage line shows them without
// brackets.
inline constexpr orsel::SourceText kSetupHelp = TR_NOOP(
    "使い方: orsel setup --limit N --erase-after PERIOD [--password-fd N]\n"
    "\n"
    "未設定のドライブを同じ大きさの通常領域と保護領域に分け、パスワードを\n"
    "設定します (2 回尋ねます)。\n"
    "  --limit N              パスワード認証失敗制限回数 (1〜99)\n"
    "  --erase-after PERIOD   自動消去の期間: Nd (1〜9999 日)、Nm (1〜999 分) または off\n"
    "  --password-fd N        パスワードをファイル記述子 N から読みます\n");
// Says that the erase period is kept, which is what makes kDrivePeriodNotShown necessary for a
// period outside the tools' range.
inline constexpr orsel::SourceText kChangePasswordHelp = TR_NOOP(
    "使い方: orsel change-password --limit N [--password-fd N]\n"
    "\n"
    "アンロック状態のドライブのパスワードを変更します。現在のパスワードと\n"
    "新しいパスワード (2 回) を尋ねます。自動消去の期間はそのまま残ります。\n"
    "  --limit N          パスワード認証失敗制限回数 (1〜99)\n"
    "  --password-fd N    パスワードをファイル記述子 N から読みます\n");
inline constexpr orsel::SourceText kSetErasePeriodHelp = TR_NOOP(
    "使い方: orsel set-erase-period PERIOD\n"
    "\n"
    "アンロック状態のドライブの自動消去の期間を設定します。\n"
    "PERIOD は Nd (1〜9999 日)、Nm (1〜999 分) または off です。\n");
inline constexpr orsel::SourceText kSetClockHelp = TR_NOOP(
    "使い方: orsel set-clock\n"
    "\n"
    "ドライブの時刻をこのコンピュータの時刻に合わせます。\n");
// Answering no ends with status 1, the same as a refusal by the drive, so a script cannot tell the
// two apart by status alone.
inline constexpr orsel::SourceText kResetHelp = TR_NOOP(
    "使い方: orsel reset [--yes]\n"
    "\n"
    "領域設定を初期化します。保護領域のデータとパスワードは失われます。\n"
    "確認でいいえと答えると、何もせずに終了ステータス 1 で終わります。\n"
    "  --yes    確認せずに初期化します (端末がないときに必要です)\n");

// Two limits decide how often a drive is announced: once a day while more than a day remains, once
// an hour in the last day. Status 0 covers both "notified" and "nothing to notify".
inline constexpr orsel::SourceText kRemindHelp = TR_NOOP(
    "使い方: orsel remind [--before PERIOD] [--drive N]\n"
    "\n"
    "ライブラリが見つけたドライブごとに、自動消去までの残り時間が PERIOD 以下なら、\n"
    "デスクトップに通知し、標準エラー出力に 1 行書きます。どちらにもドライブの番号\n"
    "(orsel list の番号) が出ます。通知の「今すぐアンロック」で orsel-auth を起動します。\n"
    "残り 1 日を超える間は 1 日に 1 回、最後の 1 日は 1 時間に 1 回まで、ドライブごとに通知します。\n"
    "ドライブの時刻状態を読むだけで、アクセスには数えられません。\n"
    "  --before PERIOD    Nd (日)、Nh (時間) または Nm (分)。既定は 3d です\n"
    "  --drive N          番号 N のドライブだけを見ます\n"
    "\n"
    "終了ステータス: 0 通知した、または通知は不要、1 読めないドライブがあった、\n"
    "4 ドライブが 1 台もないか、--drive N のドライブがないか、\n"
    "「今すぐアンロック」を選んだときに通知したドライブが見つかりません。\n");
// The interval range repeats the one in kBadInterval, and the default of 5 seconds lies within it.
// Being stopped by a signal is the normal end of this command, hence status 0.
inline constexpr orsel::SourceText kWatchHelp = TR_NOOP(
    "使い方: orsel watch [--interval SECONDS]\n"
    "\n"
    "止められるまで動き続け、ライブラリが見つけたドライブを見張ります。\n"
    "ロックされたドライブが接続されると (開始時に接続済みのものも) 1 回だけデスクトップに\n"
    "通知し、「アンロックする」で orsel-auth を起動します (ドライブが複数あれば --drive N 付き)。\n"
    "鍵が失われたドライブは重要な通知で知らせます。アンロックや取り外しで通知は取り下げます。\n"
    "ドライブの状態を読むだけで、アクセスには数えられません。\n"
    "セッションバスがなければ、通知の代わりに標準エラー出力に 1 行書きます。\n"
    "  --interval SECONDS    見る間隔 (0.1〜3600 秒)。既定は 5 です\n"
    "\n"
    "終了ステータス: 0 SIGTERM、SIGINT か SIGHUP で止められた、1 見張りを始められなかった。\n");

// An unreadable drive still gives status 0 here, because whether each drive could be read is part
// of the output; remind reports the same case as 1 and check as 3.
inline constexpr orsel::SourceText kMetricsHelp = TR_NOOP(
    "使い方: orsel metrics [--output FILE]\n"
    "\n"
    "ライブラリが見つけたすべてのドライブの状態を Prometheus のテキスト形式で出力します\n"
    "(ロック状態、L2パスワード、自動消去の期間と残り時間、読めたかどうか、台数)。\n"
    "ドライブの状態、領域情報、時刻状態を読むだけで、アクセスには数えられません。\n"
    "  --output FILE    FILE を置き換えます (同じフォルダの一時ファイルに書いてから\n"
    "                   名前を変えます。モードは 0644)。node exporter の textfile 用です\n"
    "\n"
    "終了ステータス: 0 出力した (ドライブがなくても、読めないドライブがあっても)、\n"
    "1 FILE を書き込めなかった、2 使い方の誤り。\n");
// The defaults shrink with short periods: 30 days give 7 days and 1 day, while 3 days give 36
// hours (half) and 18 hours (a quarter). The exit statuses follow the monitoring convention and
// not kProgramHelp: 2 means CRITICAL here, so a usage error has to be 3.
inline constexpr orsel::SourceText kCheckHelp = TR_NOOP(
    "使い方: orsel check [-w DURATION] [-c DURATION] [-t SECONDS] [--drive N]\n"
    "\n"
    "監視プラグインの決まりに従ってドライブを検査し、標準出力だけに書きます。1 行目に\n"
    "ORSEL OK、WARNING、CRITICAL または UNKNOWN と最も悪いドライブを書き、' | ' の後に\n"
    "各ドライブの自動消去までの残り秒数としきい値を書きます。2 行目からはドライブごとに\n"
    "1 行です。残りが -c より少なければ CRITICAL、-w より少なければ WARNING、鍵が失われた\n"
    "ドライブ、領域情報が壊れたドライブとドライブがないときは CRITICAL、読めないドライブは\n"
    "UNKNOWN です。自動消去がオフのドライブは OK です。\n"
    "  -w, --warning DURATION    Ns (秒)、Nm (分)、Nh (時間)、Nd (日) または N% (期間に\n"
    "                            対する割合、0〜99)。既定は 7d と期間の半分の短い方です\n"
    "  -c, --critical DURATION   同じく。既定は 1d と期間の 4 分の 1 の短い方です\n"
    "  -t, --timeout SECONDS     この秒数で答えがなければ UNKNOWN (0 は無制限、既定 10)\n"
    "  --drive N                 番号 N のドライブだけを検査します\n"
    "\n"
    "終了ステータス: 0 OK、1 WARNING、2 CRITICAL、3 UNKNOWN (使い方の誤り、\n"
    "期間より短くないしきい値、-c が -w より長いとき、時間切れも 3 です)。\n");

}  // namespace texts
}  // namespace cli

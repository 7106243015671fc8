// Every text orsel shows of its own, in one place. Each literal is marked
// with N_ (xgettext --keyword=N_ collects them) and goes through Translate()
// where it is shown; so do the fixed texts it shares with the dialogs (the
// rules' constants). Texts the shared rules compose (the device error text,
// capacities, clocks, remaining time) are shown as the rules give them.
#pragma once

// The name gettext tools know for a text marked where it is defined.
#define N_(text) text  // NOLINT(readability-identifier-naming)

namespace cli {

// The text to show for `text`: for now the text itself.
const char* Translate(const char* text);

namespace texts {

// Usage errors, followed by ": " and the argument concerned where there is one.
inline constexpr const char* kNoCommand = N_("コマンドを指定して下さい。");
inline constexpr const char* kUnknownCommand = N_("不明なコマンドです");
inline constexpr const char* kUnknownOption = N_("不明なオプションです");
inline constexpr const char* kOptionNotForCommand = N_("このコマンドには使えないオプションです");
inline constexpr const char* kRepeatedOption = N_("オプションが重複しています");
inline constexpr const char* kMissingValue = N_("オプションの値がありません");
inline constexpr const char* kNotANumber = N_("数値ではありません");
inline constexpr const char* kBadPeriod =
    N_("期間は Nd (1〜9999 日)、Nm (1〜999 分) または off で指定して下さい");
inline constexpr const char* kExtraArgument = N_("余分な引数です");
inline constexpr const char* kMissingLimit = N_("--limit N を指定して下さい。");
inline constexpr const char* kMissingErasePeriod = N_("--erase-after PERIOD を指定して下さい。");
inline constexpr const char* kMissingPeriod = N_("PERIOD を指定して下さい。");
inline constexpr const char* kLimitOutOfRange = N_("パスワード認証失敗制限回数は 1〜99 で指定して下さい。");
inline constexpr const char* kBadPasswordFd = N_("パスワードを読むファイル記述子が開いていません");
inline constexpr const char* kSeeHelp = N_("詳しくは orsel --help を参照して下さい。");

// Passwords.
inline constexpr const char* kPasswordPrompt = N_("パスワード: ");
inline constexpr const char* kCurrentPasswordPrompt = N_("現在のパスワード: ");
inline constexpr const char* kNewPasswordPrompt = N_("新しいパスワード: ");
inline constexpr const char* kConfirmPasswordPrompt = N_("新しいパスワード(確認): ");
inline constexpr const char* kNoPassword = N_("パスワードが入力されていません。");
inline constexpr const char* kPasswordTooLong = N_("パスワードが長すぎます。");
inline constexpr const char* kPasswordNotText = N_("パスワードが UTF-8 の文字列ではありません。");
inline constexpr const char* kPasswordsDiffer = N_("新しいパスワードと確認のパスワードが一致しません。");
inline constexpr const char* kEveryAttemptCounts =
    N_("ドライブは間違ったパスワードをすべて数えます。制限回数に達するとドライブは失われます。");

// Refusals of orsel's own.
inline constexpr const char* kAnotherCopyRuns = N_("別の設定ツールがこのドライブを使用中です。");
inline constexpr const char* kAlreadyConfigured = N_("領域設定済みのドライブです。初期設定はできません。");
inline constexpr const char* kNoProtectedArea =
    N_("このドライブでは、パスワードと自動消去の期間は設定できません。");
inline constexpr const char* kNoConfirmation =
    N_("確認できる端末がありません。初期化するには --yes を指定して下さい。");
inline constexpr const char* kYesNo = N_(" [y/N] ");

// Status. Labels end with ": ".
inline constexpr const char* kLockStateLabel = N_("ロック状態: ");
inline constexpr const char* kLevel2Label = N_("L2パスワード: ");
inline constexpr const char* kSet = N_("設定済み");
inline constexpr const char* kNotSet = N_("未設定");
inline constexpr const char* kDriveClockLabel = N_("ドライブ時刻: ");
inline constexpr const char* kErasePeriodLabel = N_("自動消去期間: ");
inline constexpr const char* kEraseOff = N_("なし");
inline constexpr const char* kDaysFormat = N_("%d 日");
inline constexpr const char* kMinutesFormat = N_("%d 分");
inline constexpr const char* kRemainingLabel = N_("残り時間: ");
inline constexpr const char* kLockStateNoAuthentication = N_("認証不要");
inline constexpr const char* kLockStateLevel2Locked = N_("L2パスワード認証待ち");
inline constexpr const char* kLockStateLocked = N_("パスワード認証待ち");
inline constexpr const char* kLockStateUnlocked = N_("アンロック");
inline constexpr const char* kLockStateLost = N_("ドライブ喪失");
inline constexpr const char* kLockStateUnknown = N_("不明");

// Help.
inline constexpr const char* kProgramHelp =
    N_("使い方: orsel [--help] COMMAND [OPTIONS]\n"
       "\n"
       "Orselドライブを端末やスクリプトから設定・認証します。\n"
       "\n"
       "コマンド:\n"
       "  status [--json]                           ドライブの状態を表示します\n"
       "  unlock [--password-fd N]                  パスワードを認証します\n"
       "  setup --limit N --erase-after PERIOD      未設定のドライブを初期設定します\n"
       "  change-password --limit N                 パスワードを変更します\n"
       "  set-erase-period PERIOD                   自動消去の期間を設定します\n"
       "  set-clock                                 ドライブの時刻をこのコンピュータの時刻に合わせます\n"
       "  reset [--yes]                             領域設定を初期化します\n"
       "\n"
       "PERIOD は Nd (1〜9999 日)、Nm (1〜999 分) または off です。\n"
       "パスワードは端末からエコーなしで、端末でなければ標準入力から 1 行ずつ、\n"
       "--password-fd N ではファイル記述子 N から 1 行ずつ読みます。\n"
       "\n"
       "終了ステータス: 0 成功、1 ドライブが拒否または失敗、2 使い方の誤り、\n"
       "3 パスワードの誤り、4 ドライブが見つからないか複数あります。\n"
       "各コマンドの説明: orsel COMMAND --help\n");
inline constexpr const char* kStatusHelp =
    N_("使い方: orsel status [--json]\n"
       "\n"
       "ロック状態、L2パスワードの有無、容量、領域一覧、ドライブ時刻、\n"
       "自動消去の期間と残り時間を表示します。\n"
       "  --json    1 つの JSON オブジェクトで出力します\n");
inline constexpr const char* kUnlockHelp =
    N_("使い方: orsel unlock [--password-fd N]\n"
       "\n"
       "パスワードを認証し、保護領域を使えるようにします。端末では間違えると\n"
       "3 回まで尋ねます。間違ったパスワードはすべてドライブが数えます。\n"
       "  --password-fd N    パスワードをファイル記述子 N から読みます\n");
inline constexpr const char* kSetupHelp =
    N_("使い方: orsel setup --limit N --erase-after PERIOD [--password-fd N]\n"
       "\n"
       "未設定のドライブを同じ大きさの通常領域と保護領域に分け、パスワードを\n"
       "設定します (2 回尋ねます)。\n"
       "  --limit N              パスワード認証失敗制限回数 (1〜99)\n"
       "  --erase-after PERIOD   自動消去の期間: Nd (1〜9999 日)、Nm (1〜999 分) または off\n"
       "  --password-fd N        パスワードをファイル記述子 N から読みます\n");
inline constexpr const char* kChangePasswordHelp =
    N_("使い方: orsel change-password --limit N [--password-fd N]\n"
       "\n"
       "アンロック状態のドライブのパスワードを変更します。現在のパスワードと\n"
       "新しいパスワード (2 回) を尋ねます。自動消去の期間はそのまま残ります。\n"
       "  --limit N          パスワード認証失敗制限回数 (1〜99)\n"
       "  --password-fd N    パスワードをファイル記述子 N から読みます\n");
inline constexpr const char* kSetErasePeriodHelp =
    N_("使い方: orsel set-erase-period PERIOD\n"
       "\n"
       "アンロック状態のドライブの自動消去の期間を設定します。\n"
       "PERIOD は Nd (1〜9999 日)、Nm (1〜999 分) または off です。\n");
inline constexpr const char* kSetClockHelp =
    N_("使い方: orsel set-clock\n"
       "\n"
       "ドライブの時刻をこのコンピュータの時刻に合わせます。\n");
inline constexpr const char* kResetHelp =
    N_("使い方: orsel reset [--yes]\n"
       "\n"
       "領域設定を初期化します。保護領域のデータとパスワードは失われます。\n"
       "  --yes    確認せずに初期化します (端末がないときに必要です)\n");

}  // namespace texts
}  // namespace cli

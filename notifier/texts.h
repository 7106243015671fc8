// What the session notifier says, in the desktop's notifications and on
// standard error. Each literal is marked with TR_NOOP (po/update.sh collects
// them) and goes through orsel::Tr where it is shown.
#pragma once

#include "text/translation.h"

namespace notifier::texts {

// The reminder of the erasure. The placeholders are the drive's number in
// orsel list, the time left, then the local date and time of the erasure.
inline constexpr orsel::SourceText kReminderSummary = TR_NOOP("Orselドライブの自動消去が近づいています");
inline constexpr orsel::SourceText kReminderBody = TR_NOOP(
    "ドライブ: {drive} (orsel list の番号)\n残り時間: {left}\n消去予定: {when}\nそれまでにパスワードを認証し"
    "ないと、保護領域のデータは失われます。");
inline constexpr orsel::SourceText kReminderLine = TR_NOOP(
    "Orselドライブ {drive} の自動消去まで残り {left} (消去予定 {when})。パスワードを認証して下さい。");
inline constexpr orsel::SourceText kUnlockNow = TR_NOOP("今すぐアンロック");
inline constexpr orsel::SourceText kCannotStartAuth = TR_NOOP("orsel-auth を起動できません");
// The action of a notification whose drive is no longer attached (or, for a
// reminder, whose erase deadline moved since: accessed, or another drive in
// its place).
inline constexpr orsel::SourceText kNotifiedDriveGone =
    TR_NOOP("通知したドライブが見つからないか見分けられないため、orsel-auth を起動しません。");
// Followed by ": " and the file's path.
inline constexpr orsel::SourceText kStateFileUntrusted =
    TR_NOOP("他のユーザーが所有しているか書き込める通知の記録は使いません");
inline constexpr orsel::SourceText kCannotWriteState = TR_NOOP("通知の記録を書き込めません");

// orsel watch. {drive} is the drive's number in orsel list.
inline constexpr orsel::SourceText kWatchLockedSummary = TR_NOOP("Orselドライブがロックされています");
inline constexpr orsel::SourceText kWatchLockedBody = TR_NOOP(
    "ドライブ {drive} (orsel list の番号) "
    "が接続されていて、ロックされています。\n保護領域を使うにはパスワードを"
    "認証して下さい。");
inline constexpr orsel::SourceText kWatchLostSummary = TR_NOOP("Orselドライブの鍵が失われています");
inline constexpr orsel::SourceText kWatchLostBody = TR_NOOP(
    "ドライブ {drive} (orsel list の番号) "
    "が接続されていますが、鍵が失われています。\n保護領域のデータは二度と"
    "読めません。");
inline constexpr orsel::SourceText kWatchLockedLine =
    TR_NOOP("Orselドライブ {drive} が接続されていて、ロックされています。");
inline constexpr orsel::SourceText kWatchLostLine = TR_NOOP(
    "Orselドライブ {drive} が接続されていますが、鍵が失われています。保護領域のデータは二度と読めません。");
// The notification's action; "アンロック" alone is already the state's name.
inline constexpr orsel::SourceText kUnlockAction = TR_NOOP("アンロックする");
// Followed by ": " and the device error in one line.
inline constexpr orsel::SourceText kWatchUnreadable = TR_NOOP("Orselドライブ {drive} の状態を読めません");

}  // namespace notifier::texts

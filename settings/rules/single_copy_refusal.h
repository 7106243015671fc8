// Why a copy of Settings ends when it could not take the single-copy lock,
// the same in the dialog's box and on orsel's standard error: the reason,
// the folder and a way out where there is one, else the system's own words.
#pragma once

#include <string>

#include "text/source_text.h"

namespace settings {

// Each followed by ": " and the folder.
inline constexpr orsel::SourceText kCannotLockDriveFolderText =
    TR_NOOP("ドライブフォルダーをロックできません");
inline constexpr orsel::SourceText kDriveFolderOpenToOthersText =
    TR_NOOP("ほかのユーザーも書き込めるため、このドライブフォルダーは使えません");
inline constexpr orsel::SourceText kModesNotKeptText =
    TR_NOOP("このドライブフォルダーのファイルシステムはアクセス権を保たないため、使えません");
// Followed by ": " and the command that mends it.
inline constexpr orsel::SourceText kMendFolderText = TR_NOOP("直すには");
inline constexpr orsel::SourceText kChooseAnotherFileSystemText = TR_NOOP(
    "アクセス権を保つファイルシステム (ext4, XFS, Btrfs, tmpfs など) のフォルダーを "
    "ORSEL_VDRIVE_DIR に指定してください");

// What is wrong with the folder itself, when that is why.
enum class FolderFault {
  kNone,
  kOpenToOthers,  // others than its user and root may write it
  kModesNotKept,  // its file system does not keep the modes that keep others out
};

// In the user's language.
std::string SingleCopyRefusal(const std::string& folder, int error, FolderFault fault);

}  // namespace settings

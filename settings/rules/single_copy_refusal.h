// Why a copy of Settings ends when it could not take the single-copy lock,
// the same in the dialog's box and on orsel's standard error: the reason,
// the folder and, unless the folder is refused for being open to others,
// the system's own words.
#pragma once

#include <string>

#include "text/source_text.h"

namespace settings {

// Each followed by ": " and the folder.
inline constexpr orsel::SourceText kCannotLockDriveFolderText =
    TR_NOOP("ドライブフォルダーをロックできません");
inline constexpr orsel::SourceText kDriveFolderOpenToOthersText =
    TR_NOOP("ほかのユーザーも書き込めるため、このドライブフォルダーは使えません");

// In the user's language.
std::string SingleCopyRefusal(const std::string& folder, int error, bool folderOpenToOthers);

}  // namespace settings

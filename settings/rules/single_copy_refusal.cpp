#include "settings/rules/single_copy_refusal.h"

#include "process/c_runtime.h"
#include "text/translation.h"

namespace settings {
namespace {

// As a shell reads it back: a folder with a space or a quote in it too.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

std::string SingleCopyRefusal(const std::string& folder, int error, FolderFault fault) {
  switch (fault) {
    case FolderFault::kOpenToOthers:
      return orsel::Tr(kDriveFolderOpenToOthersText) + ": " + folder + "\n" + orsel::Tr(kMendFolderText) +
             ": chmod go-w " + ShellQuoted(folder);
    case FolderFault::kModesNotKept:
      return orsel::Tr(kModesNotKeptText) + ": " + folder + "\n" + orsel::Tr(kChooseAnotherFileSystemText);
    case FolderFault::kNone:
      break;
  }
  return orsel::Tr(kCannotLockDriveFolderText) + ": " + folder + ": " + orsel::ErrorText(error);
}

}  // namespace settings

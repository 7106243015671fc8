#include "settings/rules/single_copy_refusal.h"

#include "process/c_runtime.h"
#include "text/translation.h"

namespace settings {

std::string SingleCopyRefusal(const std::string& folder, int error, bool folderOpenToOthers) {
  if (folderOpenToOthers) return orsel::Tr(kDriveFolderOpenToOthersText) + ": " + folder;
  return orsel::Tr(kCannotLockDriveFolderText) + ": " + folder + ": " + orsel::ErrorText(error);
}

}  // namespace settings

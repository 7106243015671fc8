#include "settings/rules/single_copy_refusal.h"

#include <cstring>

#include "text/translation.h"

namespace settings {

std::string SingleCopyRefusal(const std::string& folder, int error, bool folderOpenToOthers) {
  if (folderOpenToOthers) return orsel::Tr(kDriveFolderOpenToOthersText) + ": " + folder;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): said once, at start-up, before any thread
  return orsel::Tr(kCannotLockDriveFolderText) + ": " + folder + ": " + std::strerror(error);
}

}  // namespace settings

// Settings runs as root (pkexec, sudo) while Auth runs as the user, and both
// must reach the same drives. Whatever root creates in a user's drive
// directory is therefore handed to the owner of that directory.
#pragma once

#include <filesystem>
#include <optional>

namespace orsel::vdrive {

// The home of the user who started this process through pkexec or sudo, when
// it runs as root on that user's behalf.
std::optional<std::filesystem::path> InvokingUserHome();

// Gives the open file to the owner of `directory`; only root needs to, and
// nothing else can.
void GiveToDirectoryOwner(int fd, const std::filesystem::path& directory);

// Gives a directory just created to the owner of its parent.
void GiveToParentOwner(const std::filesystem::path& path);

}  // namespace orsel::vdrive

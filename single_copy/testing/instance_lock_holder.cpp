// Takes the single-copy lock of Settings as a copy started with this
// process's environment would, and holds it until its standard input closes.
// Prints the lock's state on one line: "held", "another copy" or "not held".
//   instance_lock_holder [--as-user UID]
// With --as-user, a root process first becomes that user entirely.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "single_copy/instance_lock.h"

namespace {

bool BecomeUser(const char* text) {
  const passwd* account = getpwuid(static_cast<uid_t>(std::strtoul(text, nullptr, 10)));
  return account != nullptr && setgroups(0, nullptr) == 0 &&
         setresgid(account->pw_gid, account->pw_gid, account->pw_gid) == 0 &&
         setresuid(account->pw_uid, account->pw_uid, account->pw_uid) == 0;
}

const char* StateName(single_copy::InstanceLockState state) {
  switch (state) {
    case single_copy::InstanceLockState::kHeld:
      return "held";
    case single_copy::InstanceLockState::kAnotherCopyRuns:
      return "another copy";
    case single_copy::InstanceLockState::kNoFolder:
      return "no folder";
    case single_copy::InstanceLockState::kNotHeld:
      break;
  }
  return "not held";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--as-user") == 0) {
    if (!BecomeUser(argv[2])) {
      std::perror("instance_lock_holder: --as-user");
      return 1;
    }
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--as-user UID]\n", argv[0]);
    return 2;
  }
  single_copy::InstanceLock lock(single_copy::DriveFolderLockKey());
  std::printf("%s\n", StateName(lock.State()));
  std::fflush(stdout);
  char ignored;
  while (read(STDIN_FILENO, &ignored, 1) > 0) {
  }
  return 0;
}

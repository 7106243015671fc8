/*
 * Runs test work in forked children, either with another user's ids or with an environment that
 * names that user, and turns the wait status into one number. The other runners go through
 * RunInChild, which forks, sets the time limit and waits, so changes of ids or environment stay in
 * the child. The folder classes make temporary directories under /tmp and remove them in their
 * destructors.
 */
#include "other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace orsel::vdrive::testing {
namespace {

int Wait(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by the alarm gives 142 on Linux: 128 plus 14 for SIGALRM.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ActFor(const OtherUser& user, const std::filesystem::path& folder) {
  unsetenv("SUDO_UID");
  setenv("PKEXEC_UID", std::to_string(user.uid).c_str(), 1);
  setenv("ORSEL_VDRIVE_DIR", folder.c_str(), 1);
}

}  // namespace

int RunInChild(const std::function<int()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    // A pending alarm survives execv, so the limit also covers the program RunToolForUser starts.
    alarm(kChildSeconds);
    // _exit skips static destructors, so a child cannot remove the parent's scratch folder, and
    // stdio buffers copied by fork are not flushed twice.
    _exit(work());
  }
  return Wait(pid);
}

std::optional<OtherUser> UnprivilegedUser() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* account = getpwnam("nobody");
  if (account == nullptr || account->pw_uid == 0) return std::nullopt;
  return OtherUser{account->pw_uid, account->pw_gid};
}

int RunAsUser(const OtherUser& user, const std::function<int()>& work) {
  return RunInChild([&] {
    // The user id goes last: once root is given up, the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
        setresuid(user.uid, user.uid, user.uid) != 0) {
      return 100;
    }
    return work();
  });
}

int RunForUser(const OtherUser& user, const std::filesystem::path& folder, const std::function<int()>& work) {
  return RunInChild([&] {
    ActFor(user, folder);
    return work();
  });
}

int RunToolForUser(const OtherUser& user, const std::filesystem::path& folder, const std::string& tool,
                   const std::vector<std::string>& arguments) {
  return RunInChild([&] {
    ActFor(user, folder);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execv(tool.c_str(), argv.data());
    return 127;
  });
}

UserFolder::UserFolder(const OtherUser& user) {
  std::string pattern = "/tmp/orsel-user-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
  if (chown(path_.c_str(), user.uid, user.gid) != 0) std::abort();
}

UserFolder::~UserFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/orsel-programs-XXXXXX";
    // mkdtemp makes the folder with mode 0700, which other users cannot enter. If either call
    // fails, path_ stays empty and ReachableCopy returns the original program.
    if (mkdtemp(pattern) != nullptr && chmod(pattern, 0755) == 0) path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::filesystem::path ReachableCopy(const std::filesystem::path& program) {
  static const ScratchFolder kScratch;
  const std::filesystem::path copy = kScratch.Path() / program.filename();
  std::error_code error;
  if (kScratch.Path().empty() ||
      (!std::filesystem::exists(copy, error) && !std::filesystem::copy_file(program, copy, error))) {
    return program;
  }
  chmod(copy.c_str(), 0755);
  return copy;
}

}  // namespace orsel::vdrive::testing

// A copy of Settings, as far as its single-copy lock goes, in a process of
// its own started with exactly the environment given; it holds what it took
// until it is stopped, killed or destroyed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace single_copy::testing {

class LockHolderProcess {
 public:
  // `environment`: NAME=VALUE entries. `asUser`: the process becomes that
  // user before it takes the lock (this process must be root).
  explicit LockHolderProcess(const std::vector<std::string>& environment,
                             std::optional<uid_t> asUser = std::nullopt);
  ~LockHolderProcess();
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;

  // "held", "another copy" or "not held"; empty when the process failed.
  const std::string& State() const { return state_; }
  pid_t Pid() const { return pid_; }
  // Lets go and waits for the end.
  void Stop();
  // Ends it the way a crash would.
  void Kill();

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  std::string state_;
};

}  // namespace single_copy::testing

/*
 * Starts the lock holder program as a child with a pipe on its stdin and another on its stdout,
 * and takes the first line it prints as the state. The child's stdin stays open while the lock is
 * wanted; Stop closes it, which is the child's cue to end, and only then waits, and Kill and the
 * destructor both end in Stop. A pid_ of 0 means there is no child to signal or reap.
 */
#include "single_copy/testing/lock_holder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace single_copy::testing {

LockHolderProcess::LockHolderProcess(const std::vector<std::string>& environment,
                                     std::optional<uid_t> asUser) {
  std::vector<std::string> entries = environment;
  // The sanitizers' settings reach instrumented builds of the holder.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) entries.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  // envp points into the strings of entries, so that vector must not change from here until the
  // spawn.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = ORSEL_INSTANCE_LOCK_HOLDER;
  std::string userOption = "--as-user";
  std::string user = asUser ? std::to_string(*asUser) : std::string();
  std::vector<char*> argv{program.data()};
  if (asUser) argv.insert(argv.end(), {userOption.data(), user.data()});
  argv.push_back(nullptr);

  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  // Were this process to keep its own copies of the child's ends, fgets below would block, not see
  // end of file, when the child ends without printing.
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  FILE* output = fdopen(fromChild[0], "r");
  char line[32] = {};
  if (pid_ != 0 && std::fgets(line, sizeof line, output) != nullptr) {
    state_ = line;
    if (!state_.empty() && state_.back() == '\n') state_.pop_back();
  }
  std::fclose(output);
}

LockHolderProcess::~LockHolderProcess() {
  Stop();
}

void LockHolderProcess::Stop() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ != 0) waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

void LockHolderProcess::Kill() {
  if (pid_ != 0) kill(pid_, SIGKILL);
  Stop();
}

}  // namespace single_copy::testing

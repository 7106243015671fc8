#include "process/no_core_files.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orsel {
namespace {

// In a child of its own: an unprivileged process cannot raise its hard
// limit again, and the test process must stay as it was.
TEST(NoCoreFilesTest, LeavesTheProcessUndumpableWithNoCoreLimit) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const bool set = StayOutOfCoreFiles();
    rlimit core{};
    const bool read = getrlimit(RLIMIT_CORE, &core) == 0;
    const bool undumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
    _exit(set && read && undumpable && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace orsel

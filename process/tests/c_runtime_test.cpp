// The runtime's answers as the programs get them: an error's text as
// strerror words it, unknown numbers included, and the environment.
#include "process/c_runtime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orsel {
namespace {

TEST(CRuntimeTest, ErrorTextIsTheSystemsOwn) {
  for (const int error : {ENOENT, EACCES, ELOOP, ENOSPC, 0, 99999, -1}) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the reference, in a test of one thread
    EXPECT_EQ(ErrorText(error), std::string(std::strerror(error))) << error;
  }
  EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
}

TEST(CRuntimeTest, EnvironmentValueIsTheVariableOrNothing) {
  ASSERT_EQ(setenv("ORSEL_C_RUNTIME_TEST", "value", 1), 0);
  ASSERT_STREQ(EnvironmentValue("ORSEL_C_RUNTIME_TEST"), "value");
  ASSERT_EQ(setenv("ORSEL_C_RUNTIME_TEST", "", 1), 0);
  EXPECT_STREQ(EnvironmentValue("ORSEL_C_RUNTIME_TEST"), "");
  ASSERT_EQ(unsetenv("ORSEL_C_RUNTIME_TEST"), 0);
  EXPECT_EQ(EnvironmentValue("ORSEL_C_RUNTIME_TEST"), nullptr);
}

}  // namespace
}  // namespace orsel

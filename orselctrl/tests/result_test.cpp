// A value or an error: which one a result holds, and values that can only move.
#include "result.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "unique_fd.h"

namespace orsel::vdrive {
namespace {

TEST(ResultTest, HoldsEitherTheValueOrTheError) {
  struct Case {
    const char* what;
    Result<std::string> result;
    MaybeError error;
  };
  const std::vector<Case> cases = {
      {"value", std::string("hash"), std::nullopt},
      {"empty value", std::string(), std::nullopt},
      {"failure", Result<std::string>::Failure(DriveError::Errno(EIO)), DriveError::Errno(EIO)},
      {"error given as it stands", DriveError::Errno(ENOENT), DriveError::Errno(ENOENT)},
      {"sense failure", Result<std::string>::Failure(sense::kAuthenticationFailed),
       sense::kAuthenticationFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bool(c.result), !c.error) << c.what;
    EXPECT_EQ(ErrorOf(c.result), c.error) << c.what;
    if (c.error) {
      EXPECT_EQ(c.result.Error(), *c.error) << c.what;
    }
  }
  const Result<std::string> value = std::string("hash");
  EXPECT_EQ(*value, "hash");
  EXPECT_EQ(value->size(), 4u);
}

// A false answer is a value like any other, not a failure.
TEST(ResultTest, FalseOrEmptyValueIsNoFailure) {
  const Result<bool> no = false;
  ASSERT_TRUE(no);
  EXPECT_FALSE(*no);
  const Result<bool> failed = DriveError::Errno(ENOMEM);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.Error(), DriveError::Errno(ENOMEM));

  using Parsed = Result<std::string, std::string>;
  const Parsed parsed = std::string("value");
  const Parsed refused = Parsed::Failure("unknown option");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, "value");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error(), "unknown option");
}

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

// A descriptor passes through a result without a copy: still open when taken
// out, closed once when its last owner goes.
TEST(ResultTest, MoveOnlyValuePassesThrough) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const UniqueFd writer(fds[1]);
  const int reader = fds[0];
  {
    Result<UniqueFd> opened = UniqueFd(reader);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Get(), reader);
    const UniqueFd taken = std::move(*opened);
    EXPECT_EQ(taken.Get(), reader);
    EXPECT_FALSE(opened->IsOpen());
    EXPECT_TRUE(IsOpen(reader));
  }
  EXPECT_FALSE(IsOpen(reader));

  const auto make = [](int fd) -> Result<UniqueFd> {
    if (fd < 0) return DriveError::Errno(EBADF);
    return UniqueFd(fd);
  };
  EXPECT_EQ(ErrorOf(make(-1)), DriveError::Errno(EBADF));
  const UniqueFd again = *make(dup(writer.Get()));
  EXPECT_TRUE(IsOpen(again.Get()));
}

}  // namespace
}  // namespace orsel::vdrive

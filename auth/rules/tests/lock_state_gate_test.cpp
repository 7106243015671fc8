// Which drives Auth refuses at start-up, for each of the eight lock states.
#include "auth/rules/lock_state_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace auth {
namespace {

TEST(LockStateRefusalTest, EveryLockState) {
  const struct {
    uint8_t lockState;
    const char* refusal;  // nullptr: the dialog opens
  } cases[] = {
      {0, "認証の必要はありません。"},
      {1, "認証の必要はありません。"},
      {2, "L2パスワードはこのツールでは認証できません。"},
      {3, nullptr},
      {4, "認証の必要はありません。"},
      {5, "Orselドライブが失われました。"},
      {6, nullptr},
      {7, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.lockState});
    const std::optional<orsel::SourceText> refusal =
        LockStateRefusal(static_cast<orsel::LockState>(c.lockState));
    EXPECT_EQ(refusal ? std::string(refusal->AsWritten()) : std::string("-"),
              c.refusal ? std::string(c.refusal) : std::string("-"));
  }
}

}  // namespace
}  // namespace auth

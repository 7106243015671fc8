// What Settings does with each of the eight lock states: its start-up gate
// and whether it resets a drive that lists a protected area.
#include "settings/rules/lock_state_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace settings {
namespace {

struct GateCase {
  uint8_t lockState;
  const char* message;  // nullptr: none
  bool closes;
  bool resets;
};

TEST(LockStateRulesTest, EveryLockState) {
  const GateCase cases[] = {
      {0, nullptr, false, true},
      {1, nullptr, false, false},
      {2, "パスワード認証して下さい。", true, false},
      {3, "パスワード認証して下さい。", true, false},
      {4, nullptr, false, true},
      {5, "Orselドライブが失われました。", false, true},
      {6, nullptr, false, false},
      {7, nullptr, false, false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(int{c.lockState});
    const auto state = static_cast<orsel::LockState>(c.lockState);
    const StartUpGate gate = LockStateGate(state);
    EXPECT_EQ(gate.message ? std::string(gate.message->AsWritten()) : std::string("-"),
              c.message ? std::string(c.message) : std::string("-"));
    EXPECT_EQ(gate.closes, c.closes);
    EXPECT_EQ(ResetAllowed(state), c.resets);
  }
}

}  // namespace
}  // namespace settings

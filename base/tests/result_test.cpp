// A value or an error: which one a result holds, a false or empty value that
// is no failure, and values that can only move.
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orsel {
namespace {

enum class Refusal { kUsage = 2, kNoDrive = 4 };

TEST(BaseResultTest, HoldsEitherTheValueOrTheError) {
  using Answer = Result<std::string, Refusal>;
  struct Case {
    const char* what;
    Answer result;
    std::optional<Refusal> error;
  };
  const std::vector<Case> cases = {
      {"value", std::string("drive 0"), std::nullopt},
      {"empty value", std::string(), std::nullopt},
      {"failure", Answer::Failure(Refusal::kNoDrive), Refusal::kNoDrive},
      {"error given as it stands", Refusal::kUsage, Refusal::kUsage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bool(c.result), !c.error) << c.what;
    if (c.error) {
      EXPECT_EQ(c.result.Error(), *c.error) << c.what;
    }
  }
  const Answer value = std::string("drive 0");
  EXPECT_EQ(*value, "drive 0");
  EXPECT_EQ(value->size(), 7u);
}

// A false answer is a value like any other; where value and error are of
// one type, only Failure makes a failure.
TEST(BaseResultTest, FalseOrEmptyValueIsNoFailure) {
  const Result<bool, Refusal> no = false;
  ASSERT_TRUE(no);
  EXPECT_FALSE(*no);
  const Result<bool, Refusal> refused = Refusal::kUsage;
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error(), Refusal::kUsage);

  const Result<Done, Refusal> done = Done{};
  EXPECT_TRUE(done);

  using Parsed = Result<std::string, std::string>;
  const Parsed parsed = std::string();
  const Parsed unknown = Parsed::Failure("unknown option");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, "");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.Error(), "unknown option");
}

// A value that can only move passes through without a copy, and is taken
// out of a result that goes away.
TEST(BaseResultTest, MoveOnlyValuePassesThrough) {
  const auto make = [](int value) -> Result<std::unique_ptr<int>, Refusal> {
    if (value < 0) return Refusal::kUsage;
    return std::make_unique<int>(value);
  };
  Result<std::unique_ptr<int>, Refusal> made = make(7);
  ASSERT_TRUE(made);
  int* held = made->get();
  const std::unique_ptr<int> taken = std::move(*made);
  EXPECT_EQ(taken.get(), held);
  EXPECT_EQ(*taken, 7);
  EXPECT_EQ(*made, nullptr);

  const std::unique_ptr<int> fromTemporary = *make(9);
  EXPECT_EQ(*fromTemporary, 9);
  EXPECT_EQ(make(-1).Error(), Refusal::kUsage);
}

}  // namespace
}  // namespace orsel

// What an operation that yields something answers: the value, or the error
// that stood in its way, never both. Operations that yield nothing keep
// MaybeError.
// The programs' base/result.h has this shape and these names; the library includes nothing of theirs.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "sense.h"

namespace orsel::vdrive {

template <class Value, class E = DriveError>
class [[nodiscard]] Result {
 public:
  Result(Value value) : answer_(std::in_place_index<0>, std::move(value)) {}
  // An error converts on its own only where it cannot be taken for a value.
  Result(E error) requires(!std::is_convertible_v<E, Value> && !std::is_convertible_v<Value, E>)
      : answer_(std::in_place_index<1>, std::move(error)) {}
  static Result Failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

  explicit operator bool() const { return answer_.index() == 0; }
  // The value, only after success.
  Value& operator*() & { return std::get<0>(answer_); }
  const Value& operator*() const& { return std::get<0>(answer_); }
  Value&& operator*() && { return std::get<0>(std::move(answer_)); }
  Value* operator->() { return &std::get<0>(answer_); }
  const Value* operator->() const { return &std::get<0>(answer_); }
  // The error, only after a failure.
  const E& Error() const { return std::get<1>(answer_); }

 private:
  template <std::size_t Index, class Argument>
  Result(std::in_place_index_t<Index> index, Argument&& argument)
      : answer_(index, std::forward<Argument>(argument)) {}

  std::variant<Value, E> answer_;
};

// For callers that only ask whether it failed.
template <class Value>
MaybeError ErrorOf(const Result<Value>& result) {
  if (result) return std::nullopt;
  return result.Error();
}

}  // namespace orsel::vdrive

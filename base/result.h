// What an operation that yields something answers: the value, or what stood
// in its way, never both. Each layer names its own error: device/ the
// library's error record, orsel the exit status it ends with.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace orsel {

// The value of an operation that yields nothing.
struct Done {};

template <class Value, class E>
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

}  // namespace orsel

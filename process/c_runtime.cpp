#include "process/c_runtime.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace orsel {

namespace {

// strerror_r answers by its text (GNU) or fills the buffer (POSIX).
[[maybe_unused]] const char* Answered(const char* text, const char* /*buffer*/) {
  return text;
}
[[maybe_unused]] const char* Answered(int /*result*/, const char* buffer) {
  return buffer;
}

}  // namespace

std::string ErrorText(int error) {
  std::array<char, 256> buffer{};
  return Answered(strerror_r(error, buffer.data(), buffer.size()), buffer.data());
}

const char* EnvironmentValue(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the programs read their environment and never change it
  return std::getenv(name);
}

}  // namespace orsel

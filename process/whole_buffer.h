// Reading and writing whole buffers on a file descriptor: a signal that
// interrupts a call (EINTR) is no error, and a short transfer goes on.
#pragma once

#include <cstddef>
#include <string_view>

namespace orsel {

struct Transferred {
  std::size_t bytes = 0;  // moved before the end of the file or the error
  int error = 0;          // errno of the failed call; 0 when none failed
};

// Reads until `size` bytes are in, the file ends or a call fails.
Transferred ReadFull(int fd, void* buffer, std::size_t size);
// Writes all of `bytes` unless a call fails.
Transferred WriteFull(int fd, std::string_view bytes);

}  // namespace orsel

/*
 * Moves a whole buffer in a loop over read or write, since a single call may transfer less than
 * was asked.
 */
#include "process/whole_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace orsel {

// After two reads of 3 and 5 bytes, done.bytes is 8 and the next read fills from offset 8.
Transferred ReadFull(int fd, void* buffer, std::size_t size) {
  Transferred done;
  auto* bytes = static_cast<char*>(buffer);
  while (done.bytes < size) {
    const ssize_t n = read(fd, bytes + done.bytes, size - done.bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      done.error = errno;
      break;
    }
    // End of file leaves error at 0, so a caller detects it by bytes being below size.
    if (n == 0) break;
    done.bytes += static_cast<std::size_t>(n);
  }
  return done;
}

Transferred WriteFull(int fd, std::string_view bytes) {
  Transferred done;
  while (done.bytes < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done.bytes, bytes.size() - done.bytes);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO stands in and the loop cannot spin.
    if (n <= 0) {
      done.error = n < 0 ? errno : EIO;
      break;
    }
    done.bytes += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace orsel

// Reading passwords: one line each, from a descriptor, straight into a
// SecretText (UTF-8 on the way in, UTF-16 in the secret), with no buffer of
// our own that outlives the read. On a terminal the line is read with echo
// off, and echo comes back on every way out, an interrupt included.
#pragma once

#include "device/secret_text.h"

namespace cli {

enum class SecretLine {
  kRead,
  kEnd,      // end of input before any byte
  kTooLong,  // more than a password edit takes; the secret is left empty
  kNotText,  // not UTF-8, or a NUL; the secret is left empty
};

// Reads up to and including the next newline (a CR before it is dropped),
// one byte at a time, so the next line stays in the descriptor for the next
// password.
SecretLine ReadSecretLine(int fd, orsel::SecretText& secret);

// While it lives, the terminal on `fd` echoes nothing. A SIGINT, SIGTERM,
// SIGHUP or SIGQUIT meanwhile restores the terminal before the signal takes
// its usual course.
class EchoOff {
 public:
  explicit EchoOff(int fd);
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  bool active_ = false;
};

}  // namespace cli

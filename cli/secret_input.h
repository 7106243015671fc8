// Reading passwords: one line each, from a descriptor, straight into a
// SecretText (UTF-8 on the way in, UTF-16 in the secret), with no buffer of
// our own that outlives the read. On a terminal echo stays off for the whole
// exchange, and the terminal comes back as it was on every way out, an
// interrupt or a stop included.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "device/secret_text.h"

namespace cli {

enum class SecretLine {
  kRead,
  kEnd,       // end of input before any byte
  kTooLong,   // more than a password edit takes; the secret is left empty
  kNotText,   // not UTF-8, or a NUL; the secret is left empty
  kStopped,   // the terminal was stopped and continued meanwhile; ask again
  kTimedOut,  // no answer within the time given; the secret is left empty
};

// Reads up to and including the next newline (a CR before it is dropped),
// one byte at a time, so the next line stays in the descriptor for the next
// password. A line found too long or not text ends the read at that byte:
// the rest is never read, however long it goes on.
SecretLine ReadSecretLine(int fd, orsel::SecretText& secret);

// Runs systemd-ask-password (the one on PATH) with `prompt`, and reads its
// answer from a pipe as a line above. The first line is the answer: the
// agent is not waited on past it, and one that lingers is ended (SIGTERM,
// then SIGKILL) and reaped. kEnd when it ends without an answer (cancelled,
// timed out, not there); kTimedOut when `timeoutSeconds` (0: none) passes
// first, whatever the agent does. The secret is then left empty.
SecretLine AskThroughAgent(const char* prompt, std::optional<uint32_t> timeoutSeconds,
                           orsel::SecretText& secret);

// A signal whose default action ends or stops the process, and so would
// leave the terminal without echo: every one a handler can catch, the
// real-time ones included.
struct RestoringSignal {
  int number = 0;
  bool stops = false;  // SIGTSTP, SIGTTIN, SIGTTOU
};
std::vector<RestoringSignal> TerminalRestoringSignals();

// While it lives, the terminal on `fd` echoes nothing. Any signal of
// TerminalRestoringSignals() meanwhile restores the terminal before the
// signal takes its usual course; one that stops the process restores it
// before the stop, and once continued, echo goes off again and the line
// being read ends as kStopped. Signals found ignored or handled are left as
// they are. On every way out, what was typed ahead and not read is
// discarded, so that no password reaches the shell to be run or shown there.
class EchoOff {
 public:
  explicit EchoOff(int fd);
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  bool installed_ = false;
};

}  // namespace cli

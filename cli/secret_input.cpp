#include "cli/secret_input.h"

#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace cli {

namespace {

// Reads one byte; false at the end of input or on an error.
bool ReadByte(int fd, unsigned char& byte) {
  for (;;) {
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// Incremental UTF-8 decoding into UTF-16 units.
class Utf8ToSecret {
 public:
  explicit Utf8ToSecret(orsel::SecretText& secret) : secret_(secret) {}
  ~Utf8ToSecret() { explicit_bzero(&codePoint_, sizeof codePoint_); }

  // False once the text is not UTF-8 or too long.
  bool Take(unsigned char byte) {
    if (pending_ == 0) {
      if (byte == 0) return Fail(SecretLine::kNotText);
      if (byte < 0x80) return Append(byte);
      if (byte >= 0xC2 && byte <= 0xDF) return Start(byte & 0x1F, 1, 0x80);
      if (byte >= 0xE0 && byte <= 0xEF) return Start(byte & 0x0F, 2, 0x800);
      if (byte >= 0xF0 && byte <= 0xF4) return Start(byte & 0x07, 3, 0x10000);
      return Fail(SecretLine::kNotText);
    }
    if ((byte & 0xC0) != 0x80) return Fail(SecretLine::kNotText);
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    if (--pending_ != 0) return true;
    if (codePoint_ < least_ || codePoint_ > 0x10FFFF || (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF))
      return Fail(SecretLine::kNotText);
    if (codePoint_ < 0x10000) return Append(codePoint_);
    const uint32_t offset = codePoint_ - 0x10000;
    return Append(0xD800 + (offset >> 10)) && Append(0xDC00 + (offset & 0x3FF));
  }

  SecretLine End() {
    if (pending_ != 0) Fail(SecretLine::kNotText);
    return failure_;
  }

 private:
  bool Start(uint32_t bits, int pending, uint32_t least) {
    codePoint_ = bits;
    pending_ = pending;
    least_ = least;
    return true;
  }
  bool Append(uint32_t unit) {
    if (!secret_.Append(static_cast<char16_t>(unit))) return Fail(SecretLine::kTooLong);
    return true;
  }
  bool Fail(SecretLine failure) {
    failure_ = failure;
    secret_.Wipe();
    return false;
  }

  orsel::SecretText& secret_;
  uint32_t codePoint_ = 0;
  uint32_t least_ = 0;
  int pending_ = 0;
  SecretLine failure_ = SecretLine::kRead;
};

// The terminal as it was, for the signal handler.
volatile sig_atomic_t echoOffFd = -1;
termios savedTerminal{};
constexpr std::array kRestoringSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, kRestoringSignals.size()> previousActions{};

void RestoreAndRaise(int signal) {
  const int fd = echoOffFd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &savedTerminal);
  echoOffFd = -1;
  // NOLINTNEXTLINE(cert-err33-c): in a signal handler on the way out; a failure has no one to tell
  ::signal(signal, SIG_DFL);
  // NOLINTNEXTLINE(cert-err33-c): as above
  raise(signal);
}

}  // namespace

SecretLine ReadSecretLine(int fd, orsel::SecretText& secret) {
  secret.Wipe();
  Utf8ToSecret decoder(secret);
  unsigned char byte = 0;
  bool any = false;
  bool lastWasCr = false;
  bool ok = true;
  while (ReadByte(fd, byte)) {
    any = true;
    if (byte == '\n') break;
    if (lastWasCr) ok = ok && decoder.Take('\r');
    lastWasCr = byte == '\r';
    if (!lastWasCr) ok = ok && decoder.Take(byte);
  }
  explicit_bzero(&byte, sizeof byte);
  if (!any) return SecretLine::kEnd;
  return decoder.End();
}

EchoOff::EchoOff(int fd) : fd_(fd) {
  termios current{};
  if (tcgetattr(fd, &current) != 0) return;
  savedTerminal = current;
  echoOffFd = fd;
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    sigaction(kRestoringSignals[i], &action, &previousActions[i]);
  }
  current.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  active_ = tcsetattr(fd, TCSANOW, &current) == 0;
}

EchoOff::~EchoOff() {
  if (echoOffFd < 0 && !active_) return;
  if (active_) tcsetattr(fd_, TCSANOW, &savedTerminal);
  echoOffFd = -1;
  for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
    sigaction(kRestoringSignals[i], &previousActions[i], nullptr);
}

}  // namespace cli

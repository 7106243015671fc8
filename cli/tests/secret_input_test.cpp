// Passwords read a line at a time from a descriptor into the secret.
#include "cli/secret_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace cli {
namespace {

// A pipe holding `bytes`, its writing end closed.
class Input {
 public:
  explicit Input(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    readFd_ = fds[0];
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("write");
    close(fds[1]);
  }
  ~Input() { close(readFd_); }
  int Fd() const { return readFd_; }

 private:
  int readFd_ = -1;
};

struct Line {
  SecretLine read;
  std::u16string text;
};

std::vector<Line> ReadAll(const std::string& bytes, std::size_t count) {
  Input input(bytes);
  std::vector<Line> lines;
  for (std::size_t i = 0; i < count; ++i) {
    orsel::SecretText secret(u"left over");
    const SecretLine read = ReadSecretLine(input.Fd(), secret);
    lines.push_back({read, std::u16string(secret.View())});
  }
  return lines;
}

TEST(SecretInput, ReadsOneLineEachInOrderAndLeavesTheRestInTheDescriptor) {
  const std::string longest(orsel::SecretText::kCapacity, 'x');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"two lines", "first\nsecond\n", {{SecretLine::kRead, u"first"}, {SecretLine::kRead, u"second"}}},
      {"last line without newline", "a\nb", {{SecretLine::kRead, u"a"}, {SecretLine::kRead, u"b"}}},
      {"CR LF", "a b \r\nc", {{SecretLine::kRead, u"a b "}, {SecretLine::kRead, u"c"}}},
      {"a CR inside stays", "a\rb\n", {{SecretLine::kRead, u"a\rb"}}},
      {"empty line, then the end", "\n", {{SecretLine::kRead, u""}, {SecretLine::kEnd, u""}}},
      {"nothing", "", {{SecretLine::kEnd, u""}}},
      {"Japanese and a character beyond the BMP",
       "パスワード\xF0\x9F\x94\x91\n",
       {{SecretLine::kRead, u"パスワード\U0001F511"}}},
      {"as long as an edit takes",
       longest + "\n",
       {{SecretLine::kRead, std::u16string(longest.begin(), longest.end())}}},
      {"one unit too long", longest + "x\n", {{SecretLine::kTooLong, u""}}},
      {"a surrogate pair does not fit in the last unit",
       longest.substr(1) + "\xF0\x9F\x94\x91\n",
       {{SecretLine::kTooLong, u""}}},
      {"invalid byte",
       "a\xFF"
       "b\n",
       {{SecretLine::kNotText, u""}}},
      {"overlong encoding", "\xC0\xAF\n", {{SecretLine::kNotText, u""}}},
      {"encoded surrogate", "\xED\xA0\x80\n", {{SecretLine::kNotText, u""}}},
      {"sequence cut by the newline", "\xE3\x83\n", {{SecretLine::kNotText, u""}}},
      {"sequence cut by the end", "\xE3\x83", {{SecretLine::kNotText, u""}}},
      {"NUL", std::string("a\0b\n", 4), {{SecretLine::kNotText, u""}}},
  };
  for (const auto& c : cases) {
    const std::vector<Line> lines = ReadAll(c.bytes, c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[i].read, c.lines[i].read) << c.what << ", line " << i;
      EXPECT_EQ(lines[i].text, c.lines[i].text) << c.what << ", line " << i;
    }
  }
}

// A line that cannot be a password is read no further than the byte that
// shows it: an endless one (a device, a pipe fed for ever) cannot keep the
// reader going.
TEST(SecretInput, StopsAtTheByteThatMakesTheLineUnusable) {
  const std::string longest(orsel::SecretText::kCapacity, 'x');
  const struct {
    const char* what;
    std::string bytes;
    SecretLine read;
    std::size_t bytesRead;
  } cases[] = {
      {"too long", longest + std::string(60000, 'x'), SecretLine::kTooLong, longest.size() + 1},
      {"not UTF-8", "ab\xFF" + std::string(60000, 'x'), SecretLine::kNotText, 3},
      {"a NUL", std::string(60000, '\0'), SecretLine::kNotText, 1},
  };
  for (const auto& c : cases) {
    Input input(c.bytes);
    orsel::SecretText secret;
    EXPECT_EQ(ReadSecretLine(input.Fd(), secret), c.read) << c.what;
    EXPECT_TRUE(secret.IsEmpty()) << c.what;
    int left = 0;
    ASSERT_EQ(ioctl(input.Fd(), FIONREAD, &left), 0);
    EXPECT_EQ(static_cast<std::size_t>(left), c.bytes.size() - c.bytesRead) << c.what;
  }
  const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  orsel::SecretText secret;
  // A reader that went on would never end: the alarm ends the test instead.
  alarm(60);
  EXPECT_EQ(ReadSecretLine(zero, secret), SecretLine::kNotText);
  alarm(0);
  close(zero);
}

}  // namespace
}  // namespace cli

// The report in TAP version 13, which every harness in use reads (prove
// before Test::Harness 3.48 rejects a version 14 line): one test point per
// promise, a YAML block
// with what was expected and what came back, and skips for the points whose
// prerequisite did not pass.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orselctrl::conformance {

// What a failed point adds to its YAML block, in order.
using Diagnostics = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
  bool passed = false;
  Diagnostics diagnostics;

  static Outcome Pass() { return Outcome{true, {}}; }
  static Outcome Fail(std::string message, std::string expected, std::string got) {
    return Outcome{
        false, {{"message", std::move(message)}, {"expected", std::move(expected)}, {"got", std::move(got)}}};
  }
};

class TapReport {
 public:
  explicit TapReport(std::ostream& out) : out_(out) {}

  void Start(int planned);
  // Reports a point and answers its number. `operation` and `record` name
  // what the point checked; they lead the YAML block.
  int Report(const std::string& description, const std::string& operation, const std::string& record,
             const Outcome& outcome);
  // A point not run: ok with a SKIP directive, as TAP reads it.
  int Skip(const std::string& description, const std::string& reason);
  void BailOut(const std::string& reason);

  bool AnyFailed() const { return failed_ > 0; }
  int Reported() const { return number_; }

 private:
  std::ostream& out_;
  int number_ = 0;
  int failed_ = 0;
};

// A YAML double-quoted scalar; the text of a description or reason made safe
// for a TAP line: '#' and the backslash escaped with a backslash, as TAP 14 escapes them, so
// no '#' starts a directive, and no line break.
std::string YamlQuoted(const std::string& text);
std::string TapDescription(const std::string& text);

}  // namespace orselctrl::conformance

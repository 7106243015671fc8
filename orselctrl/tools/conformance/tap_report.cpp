/*
 * Writes test results as TAP text to the stream the report was given. Start must come first,
 * because it prints the version line and the plan. After it, Report and Skip draw on one running
 * number, so points are numbered from 1 in call order. Free text goes through YamlQuoted inside a
 * block and through TapDescription on a TAP line.
 */
#include "tap_report.h"

#include <cstdio>

namespace orselctrl::conformance {

std::string YamlQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Without the cast, a negative char such as 0xC3 would be sign-extended and print as FFFFFFC3,
    // not C3.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escaped[8];
      // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text this format can give
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string TapDescription(const std::string& text) {
  std::string safe;
  for (const char c : text) {
    if (c == '#' || c == '\\') {
      safe += '\\';
      safe += c;
    } else if (c == '\n' || c == '\r') {
      safe += ' ';
    } else {
      safe += c;
    }
  }
  return safe;
}

void TapReport::Start(int planned) {
  out_ << "TAP version 13\n1.." << planned << "\n" << std::flush;
}

int TapReport::Report(const std::string& description, const std::string& operation, const std::string& record,
                      const Outcome& outcome) {
  ++number_;
  out_ << (outcome.passed ? "ok " : "not ok ") << number_ << " - " << TapDescription(description) << "\n";
  if (!outcome.passed) {
    ++failed_;
    out_ << "  ---\n";
    out_ << "  operation: " << YamlQuoted(operation) << "\n";
    out_ << "  record: " << YamlQuoted(record) << "\n";
    // Keys are written unquoted, so they must be plain YAML words.
    for (const auto& [key, value] : outcome.diagnostics)
      out_ << "  " << key << ": " << YamlQuoted(value) << "\n";
    out_ << "  ...\n";
  }
  // A harness reading a pipe sees each point as it is decided.
  out_ << std::flush;
  return number_;
}

int TapReport::Skip(const std::string& description, const std::string& reason) {
  // A skip uses up a number but leaves failed_ alone, so AnyFailed ignores it.
  ++number_;
  out_ << "ok " << number_ << " - " << TapDescription(description) << " # SKIP " << TapDescription(reason)
       << "\n"
       << std::flush;
  return number_;
}

void TapReport::BailOut(const std::string& reason) {
  out_ << "Bail out! " << TapDescription(reason) << "\n" << std::flush;
}

}  // namespace orselctrl::conformance

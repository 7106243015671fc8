#include "tap_report.h"

namespace orselctrl::conformance {

std::string YamlQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escaped[8];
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
    if (c == '#') {
      safe += "no.";
    } else if (c == '\n' || c == '\r') {
      safe += ' ';
    } else {
      safe += c;
    }
  }
  return safe;
}

void TapReport::Start(int planned) {
  std::fprintf(out_, "TAP version 14\n1..%d\n", planned);
  std::fflush(out_);
}

int TapReport::Report(const std::string& description, const std::string& operation, const std::string& record,
                      const Outcome& outcome) {
  ++number_;
  std::fprintf(out_, "%s %d - %s\n", outcome.passed ? "ok" : "not ok", number_,
               TapDescription(description).c_str());
  if (!outcome.passed) {
    ++failed_;
    std::fprintf(out_, "  ---\n");
    std::fprintf(out_, "  operation: %s\n", YamlQuoted(operation).c_str());
    std::fprintf(out_, "  record: %s\n", YamlQuoted(record).c_str());
    for (const auto& [key, value] : outcome.diagnostics) {
      std::fprintf(out_, "  %s: %s\n", key.c_str(), YamlQuoted(value).c_str());
    }
    std::fprintf(out_, "  ...\n");
  }
  // A harness reading a pipe sees each point as it is decided.
  std::fflush(out_);
  return number_;
}

int TapReport::Skip(const std::string& description, const std::string& reason) {
  ++number_;
  std::fprintf(out_, "ok %d - %s # SKIP %s\n", number_, TapDescription(description).c_str(),
               TapDescription(reason).c_str());
  std::fflush(out_);
  return number_;
}

void TapReport::BailOut(const std::string& reason) {
  std::fprintf(out_, "Bail out! %s\n", TapDescription(reason).c_str());
  std::fflush(out_);
}

}  // namespace orselctrl::conformance

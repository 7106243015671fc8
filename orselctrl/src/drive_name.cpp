/*
 * Builds and recognises the names found in a drive folder. The three forms nest: a plain name,
 * that name with the drive suffix, and the hidden temporary copy around both. Each recogniser
 * strips its own wrapping and hands the rest to the check for the form inside.
 */
#include "drive_name.h"

#include <algorithm>

namespace orsel::vdrive {
namespace {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kTemporaryTailLength = 6;
constexpr std::string_view kTemporaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsValidDriveName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsAlphanumeric(c) || c == '.' || c == '_' || c == '-'; });
}

std::string DriveFileName(std::string_view name) {
  return std::string(name) + std::string(kDriveFileSuffix);
}

std::optional<std::string> DriveNameOfFile(std::string_view fileName) {
  if (!fileName.ends_with(kDriveFileSuffix)) return std::nullopt;
  // A bare ".vdrive" leaves an empty name here, which the validity check refuses.
  const auto name = fileName.substr(0, fileName.size() - kDriveFileSuffix.size());
  if (!IsValidDriveName(name)) return std::nullopt;
  return std::string(name);
}

std::string TemporaryFileName(std::string_view fileName, uint32_t (*random)(uint32_t upperBound)) {
  std::string name = "." + std::string(fileName) + ".";
  for (std::size_t i = 0; i < kTemporaryTailLength; ++i) {
    name += kTemporaryAlphabet[random(static_cast<uint32_t>(kTemporaryAlphabet.size()))];
  }
  return name;
}

bool IsTemporaryFileName(std::string_view fileName) {
  // The minimum of 8 counts two dots and the six tail characters; it keeps the subtractions below
  // from wrapping around.
  if (fileName.size() < 1 + kTemporaryTailLength + 1 || fileName.front() != '.') return false;
  const auto tail = fileName.substr(fileName.size() - kTemporaryTailLength);
  // For ".a.vdrive.Ab12Cd", 16 characters long, this takes 8 from position 1: "a.vdrive".
  const auto drive = fileName.substr(1, fileName.size() - kTemporaryTailLength - 2);
  return fileName[fileName.size() - kTemporaryTailLength - 1] == '.' &&
         std::all_of(tail.begin(), tail.end(), IsAlphanumeric) && DriveNameOfFile(drive).has_value();
}

}  // namespace orsel::vdrive

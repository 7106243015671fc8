#include "settings/rules/instance_lock.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace settings {
namespace {

constexpr const char* kNamePrefix = "orsel-settings/";
// A copy that has bound the name but not yet listens is at most a few system
// calls away from it.
constexpr int kConnectAttempts = 10;
constexpr useconds_t kConnectPause = 20'000;

std::optional<uid_t> ParseUid(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  const char* end = text + std::strlen(text);
  unsigned long value = 0;
  const auto [last, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || last != end || value >= static_cast<uid_t>(-1)) return std::nullopt;
  return static_cast<uid_t>(value);
}

// Root started by pkexec or sudo works on the drives of the user who asked,
// as the library does.
std::optional<uid_t> UserActedFor() {
  if (geteuid() != 0) return std::nullopt;
  std::optional<uid_t> uid = ParseUid(std::getenv("PKEXEC_UID"));
  if (!uid) uid = ParseUid(std::getenv("SUDO_UID"));
  if (!uid || *uid == 0) return std::nullopt;
  return uid;
}

// The program has one thread, so the account database's static entry will do.
std::optional<std::string> AccountHome(uid_t uid) {
  const passwd* account = getpwuid(uid);
  if (account == nullptr || account->pw_dir == nullptr || account->pw_dir[0] != '/') return std::nullopt;
  return std::string(account->pw_dir);
}

std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// The drive folder as the library resolves it; empty for a user without an
// account, whose drives the library refuses anyway.
std::filesystem::path DriveFolder(std::optional<uid_t> actedFor) {
  if (const char* dir = std::getenv("ORSEL_VDRIVE_DIR"); dir != nullptr && *dir != '\0') return dir;
  const std::filesystem::path drives = std::filesystem::path("orsel") / "vdrives";
  if (actedFor) {
    const std::optional<std::string> home = AccountHome(*actedFor);
    return home ? std::filesystem::path(*home) / ".local" / "state" / drives : std::filesystem::path();
  }
  if (auto state = AbsoluteVariable("XDG_STATE_HOME")) return std::filesystem::path(*state) / drives;
  std::optional<std::string> home = AbsoluteVariable("HOME");
  if (!home) home = AccountHome(getuid());
  return std::filesystem::path(home.value_or("/")) / ".local" / "state" / drives;
}

// One spelling for every path to the same folder: its device and inode once
// it exists (through links and any number of slashes), else its path made
// absolute. Only the folder's metadata is read, nothing is opened, so a link
// planted on the way can only change which copies the lock keeps apart.
std::string FolderIdentity(const std::filesystem::path& folder, std::optional<uid_t>& owner) {
  struct stat info {};
  if (!folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    owner = info.st_uid;
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  std::error_code ignored;
  std::filesystem::path path = std::filesystem::absolute(folder, ignored).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  return "path " + path.string();
}

std::string Fingerprint(const std::string& text) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a, 64 bits
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 1099511628211u;
  }
  std::string hex(16, '0');
  for (std::size_t i = hex.size(); i-- > 0; hash >>= 4) hex[i] = "0123456789abcdef"[hash & 0xF];
  return hex;
}

struct AbstractAddress {
  sockaddr_un address{};
  socklen_t length = 0;
};

std::optional<AbstractAddress> AddressOf(const std::string& name) {
  AbstractAddress result;
  result.address.sun_family = AF_UNIX;
  // sun_path[0] stays NUL: the abstract namespace.
  if (name.empty() || name.size() >= sizeof result.address.sun_path) return std::nullopt;
  std::memcpy(result.address.sun_path + 1, name.data(), name.size());
  result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return result;
}

const sockaddr* AsSocketAddress(const AbstractAddress& address) {
  return reinterpret_cast<const sockaddr*>(&address.address);
}

// The user of the process listening on the name, as the kernel recorded it;
// empty when nobody listens or the holder cannot be asked.
std::optional<uid_t> HolderOf(const AbstractAddress& address) {
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return std::nullopt;
    std::optional<uid_t> holder;
    bool retry = false;
    if (connect(probe, AsSocketAddress(address), address.length) == 0) {
      ucred credentials{};
      socklen_t size = sizeof credentials;
      if (getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) holder = credentials.uid;
    } else {
      retry = errno == ECONNREFUSED;
    }
    close(probe);
    if (!retry) return holder;
    usleep(kConnectPause);
  }
  return std::nullopt;
}

}  // namespace

InstanceLockKey DriveFolderLockKey() {
  const std::optional<uid_t> actedFor = UserActedFor();
  const std::filesystem::path folder = DriveFolder(actedFor);
  std::optional<uid_t> owner;
  const std::string identity =
      folder.empty() ? "user " + std::to_string(*actedFor) : FolderIdentity(folder, owner);
  InstanceLockKey key{kNamePrefix + Fingerprint(identity), {0, actedFor.value_or(geteuid())}};
  if (owner) key.trustedHolders.push_back(*owner);
  return key;
}

InstanceLock::InstanceLock(const InstanceLockKey& key) {
  const std::optional<AbstractAddress> address = AddressOf(key.name);
  if (!address) return;
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  if (bind(socket_, AsSocketAddress(*address), address->length) == 0) {
    if (listen(socket_, SOMAXCONN) == 0) state_ = InstanceLockState::kHeld;
    return;
  }
  const bool inUse = errno == EADDRINUSE;
  close(socket_);
  socket_ = -1;
  if (!inUse) return;
  const std::optional<uid_t> holder = HolderOf(*address);
  if (holder &&
      std::find(key.trustedHolders.begin(), key.trustedHolders.end(), *holder) != key.trustedHolders.end())
    state_ = InstanceLockState::kAnotherCopyRuns;
}

InstanceLock::~InstanceLock() {
  if (socket_ >= 0) close(socket_);
}

}  // namespace settings

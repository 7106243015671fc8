#include "single_copy/instance_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace single_copy {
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
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read at start-up, before any thread, never changed
  std::optional<uid_t> uid = ParseUid(std::getenv("PKEXEC_UID"));
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  if (!uid) uid = ParseUid(std::getenv("SUDO_UID"));
  if (!uid || *uid == 0) return std::nullopt;
  return uid;
}

std::optional<std::string> AccountHome(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(entry.pw_dir);
}

std::optional<std::string> AbsoluteVariable(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// The drive folder as the library resolves it; empty for a user without an
// account, whose drives the library refuses anyway.
std::filesystem::path DriveFolder(std::optional<uid_t> actedFor) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): as above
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

constexpr char kTokenFile[] = ".settings-lock";
constexpr std::size_t kTokenSize = 32;  // hexadecimal digits: 128 random bits
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsToken(std::string_view text) {
  return text.size() == kTokenSize && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The drive folder, opened from / one step at a time, no symlink followed;
// missing folders are made, mode 0700 whatever the umask.
int OpenDriveFolder(const std::filesystem::path& folder) {
  if (!folder.is_absolute()) return -1;
  int current = open("/", kFolderFlags);
  for (const auto& part : folder.relative_path()) {
    if (current < 0) return -1;
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    int next = openat(current, name.c_str(), kFolderFlags);
    if (next < 0 && errno == ENOENT && mkdirat(current, name.c_str(), 0700) == 0) {
      if (fchmodat(current, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0) {
        next = openat(current, name.c_str(), kFolderFlags);
      }
    }
    close(current);
    current = next;
  }
  return current;
}

// The token file when it is one: a regular file of this user's or of the
// folder's owner, readable by nobody else, holding a token.
std::optional<std::string> ReadToken(int folder, uid_t folderOwner) {
  const int file = openat(folder, kTokenFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  struct stat info {};
  std::string text(kTokenSize + 1, '\0');
  ssize_t length = -1;
  if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_uid == geteuid() || info.st_uid == folderOwner) && (info.st_mode & 077) == 0 &&
      info.st_size == static_cast<off_t>(kTokenSize)) {
    length = read(file, text.data(), text.size());
  }
  close(file);
  if (length != static_cast<ssize_t>(kTokenSize)) return std::nullopt;
  text.resize(kTokenSize);
  if (!IsToken(text)) return std::nullopt;
  return text;
}

// A new token, written whole to a file of its own before it takes the name:
// a copy that reads it meanwhile sees the old file or the whole new one.
std::optional<std::string> MakeToken(int folder, uid_t folderOwner, bool replace) {
  std::array<unsigned char, kTokenSize / 2> random{};
  if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) return std::nullopt;
  std::string token;
  for (const unsigned char byte : random) {
    token += "0123456789abcdef"[byte >> 4];
    token += "0123456789abcdef"[byte & 0xF];
  }
  const std::string temporary = std::string(kTokenFile) + "." + token.substr(0, 12);
  const int file =
      openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return std::nullopt;
  const bool written = fchmod(file, 0600) == 0 &&
                       write(file, token.data(), token.size()) == static_cast<ssize_t>(token.size());
  close(file);
  bool named = false;
  if (written) {
    // A copy that made one first wins; a damaged or planted one is replaced.
    named = replace ? renameat(folder, temporary.c_str(), folder, kTokenFile) == 0
                    : linkat(folder, temporary.c_str(), folder, kTokenFile, 0) == 0;
  }
  unlinkat(folder, temporary.c_str(), 0);
  if (named) return token;
  if (written && !replace && errno == EEXIST) return ReadToken(folder, folderOwner);
  return std::nullopt;
}

// The folder's token, made when there is none, with this process's own file
// rights; empty when the folder cannot be reached without a symlink.
std::optional<std::string> FolderToken(const std::filesystem::path& path, std::optional<uid_t>& owner) {
  const int folder = OpenDriveFolder(path);
  if (folder < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> token;
  if (fstat(folder, &info) == 0) {
    owner = info.st_uid;
    token = ReadToken(folder, info.st_uid);
    if (!token) {
      const bool present = faccessat(folder, kTokenFile, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
      token = MakeToken(folder, info.st_uid, present);
    }
  }
  close(folder);
  return token;
}

// FolderToken with the rights of the user root acts for (uid, primary group,
// no other group: never more than the user's own), in a child process, so
// that root learns nothing of a folder the user could not reach.
std::optional<std::string> FolderTokenAs(uid_t uid, const std::filesystem::path& path,
                                         std::optional<uid_t>& owner) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  const gid_t gid = entry.pw_gid;
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::optional<uid_t> folderOwner;
    std::optional<std::string> token;
    if (setgroups(1, &gid) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && getuid() == uid) {
      token = FolderToken(path, folderOwner);
    }
    const std::string answer = token ? *token + std::to_string(folderOwner.value_or(uid)) : std::string();
    const bool sent = write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  std::string answer(kTokenSize + 16, '\0');
  std::size_t got = 0;
  while (child > 0 && got < answer.size()) {
    const ssize_t n = read(channel[0], answer.data() + got, answer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      got <= kTokenSize || !IsToken(std::string_view(answer).substr(0, kTokenSize))) {
    return std::nullopt;
  }
  const std::optional<uid_t> folderOwner = ParseUid(answer.substr(kTokenSize, got - kTokenSize).c_str());
  if (!folderOwner) return std::nullopt;
  owner = folderOwner;
  return answer.substr(0, kTokenSize);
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
  const std::optional<std::string> token = folder.empty() ? std::nullopt
                                           : actedFor     ? FolderTokenAs(*actedFor, folder, owner)
                                                          : FolderToken(folder, owner);
  // No token, no lock: an empty name is never bound.
  InstanceLockKey key{token ? kNamePrefix + *token : std::string(), {0, actedFor.value_or(geteuid())}};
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

}  // namespace single_copy

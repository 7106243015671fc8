/*
 * Decides for whom this process works on folders and runs that work with the matching file-system
 * rights. FromEnvironment ends in one of three states: no user (the process's own rights), a user
 * found in the account database, or a stored error. Run acts on that state: it calls the work
 * directly, wraps it in a SwitchedCredentials for the length of the call, or returns the error
 * without calling it.
 */
#include "folder_identity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orsel::vdrive {
namespace {

constexpr auto kQueryId = static_cast<uid_t>(-1);  // setfsuid/setfsgid with it only answer the current id

std::optional<uid_t> UidFromVariable(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is read, never changed, by the library
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  unsigned long value = 0;
  const char* end = text + std::strlen(text);
  const auto [last, ec] = std::from_chars(text, end, value);
  // The whole text must be a number: "1000" passes, while "1000x" and "-1" do not. 4294967295 is
  // refused too, since as a uid_t it equals kQueryId.
  if (ec != std::errc() || last != end || value >= kQueryId) return std::nullopt;
  return static_cast<uid_t>(value);
}

std::optional<ActingUser> LookUpUser(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing entry is reported as success with `found` null, so both are checked. The strings in
  // `entry` point into `buffer` and must be used before it goes.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
    return std::nullopt;
  }
  ActingUser user{uid, entry.pw_gid, {}, entry.pw_dir};
  int count = 16;
  for (int tries = 0; tries < 4; ++tries) {
    user.groups.resize(static_cast<std::size_t>(count));
    // When the array is too small, the call fails and leaves the needed size in `count`. A user in
    // 20 groups fails at 16, then succeeds at 20 on the next try.
    if (getgrouplist(entry.pw_name, entry.pw_gid, user.groups.data(), &count) >= 0) {
      user.groups.resize(static_cast<std::size_t>(count));
      return user;
    }
  }
  // The list never fitted, so the user keeps the primary group alone: fewer rights, never more.
  user.groups = {entry.pw_gid};
  return user;
}

// The C library's setgroups changes every thread; the system call changes
// only the calling one, which is what a scoped switch needs.
int SetThreadGroups(const std::vector<gid_t>& groups) {
#ifdef SYS_setgroups32
  return static_cast<int>(syscall(SYS_setgroups32, groups.size(), groups.data()));
#else
  return static_cast<int>(syscall(SYS_setgroups, groups.size(), groups.data()));
#endif
}

// This thread's file-system ids and groups, switched to a user's until it goes.
class SwitchedCredentials {
 public:
  SwitchedCredentials() = default;
  SwitchedCredentials(const SwitchedCredentials&) = delete;
  SwitchedCredentials& operator=(const SwitchedCredentials&) = delete;

  MaybeError SwitchTo(const ActingUser& user) {
    // Both calls return the previous id, and the invalid argument changes nothing, so this reads
    // the current ids.
    savedUid_ = static_cast<uid_t>(setfsuid(kQueryId));
    savedGid_ = static_cast<gid_t>(setfsgid(kQueryId));
    const int count = getgroups(0, nullptr);
    if (count < 0) return DriveError::Errno(errno);
    savedGroups_.resize(static_cast<std::size_t>(count));
    if (getgroups(count, savedGroups_.data()) != count) return DriveError::Errno(EPERM);
    // Each flag is set before its change, so a switch that fails halfway is still undone by the
    // destructor.
    groupsSwitched_ = true;
    if (SetThreadGroups(user.groups) != 0) return DriveError::Errno(EPERM);
    gidSwitched_ = true;
    setfsgid(user.gid);
    // setfsgid reports no failure; only asking again shows whether the id took. The same holds for
    // setfsuid below.
    if (static_cast<gid_t>(setfsgid(kQueryId)) != user.gid) return DriveError::Errno(EPERM);
    uidSwitched_ = true;
    // Leaving file-system uid 0 also takes away the thread's capabilities to override file
    // permissions.
    setfsuid(user.uid);
    if (static_cast<uid_t>(setfsuid(kQueryId)) != user.uid) return DriveError::Errno(EPERM);
    return std::nullopt;
  }

  // In the reverse order of the switch.
  ~SwitchedCredentials() {
    if (uidSwitched_) setfsuid(savedUid_);
    if (gidSwitched_) setfsgid(savedGid_);
    if (groupsSwitched_) SetThreadGroups(savedGroups_);
  }

 private:
  uid_t savedUid_ = 0;
  gid_t savedGid_ = 0;
  std::vector<gid_t> savedGroups_;
  bool groupsSwitched_ = false;
  bool gidSwitched_ = false;
  bool uidSwitched_ = false;
};

}  // namespace

FolderIdentity FolderIdentity::FromEnvironment() {
  FolderIdentity identity;
  if (geteuid() != 0) return identity;
  auto uid = UidFromVariable("PKEXEC_UID");
  if (!uid) uid = UidFromVariable("SUDO_UID");
  if (!uid || *uid == 0) return identity;
  identity.user_ = LookUpUser(*uid);
  if (!identity.user_) {
    // Kept in the identity so that Run refuses, instead of falling back to root's own rights.
    identity.error_ = DriveError::Errno(EACCES);
    identity.refusedUid_ = uid;
  }
  return identity;
}

std::optional<uid_t> FolderIdentity::TrustedOwner() const {
  if (user_ || error_) return std::nullopt;
  return geteuid();
}

uid_t FolderIdentity::ActingUid() const {
  // For a refused id this is still the process's own id; it is Run that stops the work.
  return user_ ? user_->uid : geteuid();
}

MaybeError FolderIdentity::Run(const std::function<MaybeError()>& work) const {
  if (error_) return error_;
  if (!user_) return work();
  SwitchedCredentials credentials;
  // Returning here destroys `credentials`, which puts back whatever had already changed.
  if (auto error = credentials.SwitchTo(*user_)) return error;
  return work();
}

}  // namespace orsel::vdrive

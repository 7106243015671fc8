// Whose file-system rights the work in a drive folder uses. Root started on a
// user's behalf (pkexec, sudo) works in that user's folder with that user's
// rights alone: the kernel then refuses whatever the user could not do, and
// what root creates there is the user's without any change of owner.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "sense.h"

namespace orsel::vdrive {

struct ActingUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups, as at the user's login
  std::filesystem::path home;
};

class FolderIdentity {
 public:
  // This process's own rights.
  FolderIdentity() = default;
  explicit FolderIdentity(ActingUser user) : user_(std::move(user)) {}

  // The user named by PKEXEC_UID, else SUDO_UID, when this process is root
  // and the id is not root's; else this process itself. An id without an
  // account gives an identity whose work always fails with EACCES: root must
  // not guess whose rights to use.
  static FolderIdentity FromEnvironment();

  const std::optional<ActingUser>& User() const { return user_; }
  // The id root was asked to act for that has no account: what was refused.
  std::optional<uid_t> RefusedUid() const { return refusedUid_; }

  // Besides root, the owner whose folders may hold symlinks that are
  // followed on the way to the drive folder: this process itself, or nobody
  // when it acts for another user.
  std::optional<uid_t> TrustedOwner() const;

  // The user whose rights the work uses: the one acted for, else this
  // process's own. Besides root, the only owner a drive folder may have.
  uid_t ActingUid() const;

  // Runs `work` on this thread with these rights (file-system ids and groups
  // of this thread only), then takes the process's own back. Fails without
  // running `work` when the switch does not take.
  MaybeError Run(const std::function<MaybeError()>& work) const;

 private:
  std::optional<ActingUser> user_;
  MaybeError error_;
  std::optional<uid_t> refusedUid_;
};

}  // namespace orsel::vdrive

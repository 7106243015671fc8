// Child processes that run as an unprivileged user, or as root on that user's
// behalf, for the tests of what a hostile folder can make the library do.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orsel::vdrive::testing {

struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
};

// An unprivileged account to act for; empty unless this process is root.
std::optional<OtherUser> UnprivilegedUser();

// Each runs in a child process and answers its exit status (128 + signal when
// it was killed); a child that hangs is killed after `kChildSeconds`.
inline constexpr unsigned kChildSeconds = 60;

// As this process is.
int RunInChild(const std::function<int()>& work);
// With all of the user's ids.
int RunAsUser(const OtherUser& user, const std::function<int()>& work);
// As root started on the user's behalf (PKEXEC_UID), on the drives of `folder`.
int RunForUser(const OtherUser& user, const std::filesystem::path& folder, const std::function<int()>& work);
// `tool` with `arguments`, as RunForUser runs its work.
int RunToolForUser(const OtherUser& user, const std::filesystem::path& folder, const std::string& tool,
                   const std::vector<std::string>& arguments);

// `program` copied, once per process, into a folder under /tmp that every
// user reaches (mode 0755), for what runs as the user: the build tree may
// lie in a folder only its owner enters (a clone under /root, a mktemp -d).
// The copy goes when the process ends.
std::filesystem::path ReachableCopy(const std::filesystem::path& program);

// A fresh folder under /tmp owned by the user, mode 0700; removed by the destructor.
class UserFolder {
 public:
  explicit UserFolder(const OtherUser& user);
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;
  ~UserFolder();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orsel::vdrive::testing

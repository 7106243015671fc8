// The virtual drives of the drive folder as a backend of the C operations.
#pragma once

#include <cstdint>
#include <functional>

#include "drive_backend.h"

namespace orsel::vdrive {

class VirtualDriveBackend final : public DriveBackend {
 public:
  struct Options {
    std::function<int64_t()> now;  // seconds since 1970
    // Whether calls consume the failures `orsel-vdrive fail` stored in the
    // drive; only test builds do.
    bool scriptedFailures = false;
  };

  explicit VirtualDriveBackend(Options options) : options_(std::move(options)) {}

  // An unreadable folder (other than a missing one) is one drive, whose
  // operations fail with the folder's error: the programs then show that
  // error instead of "no drive".
  std::vector<DriveId> Enumerate() override;
  bool Open(const DriveId& drive) override;
  MaybeError Run(const DriveId& drive, Operation operation, const DriveAction& action) override;

 private:
  Options options_;
};

}  // namespace orsel::vdrive

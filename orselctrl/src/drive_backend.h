// The seam between the C operations and whatever carries them to a drive.
// The virtual drive in a folder is the first backend; another transport is
// one more class implementing DriveBackend and DriveOperations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "area_table_record.h"
#include "auth_key_hash.h"
#include "clock_record.h"
#include "device_status_record.h"
#include "operation.h"
#include "sense.h"
#include "time_status_record.h"

namespace orsel::vdrive {

// What one drive answers, whatever the transport.
class DriveOperations {
 public:
  virtual DeviceStatusRecord Status() const = 0;
  virtual AreaTableRecord AreaTable() const = 0;
  virtual TimeStatusRecord TimeStatus() const = 0;

  virtual MaybeError SetCurrentTime(const ClockRecord& clock) = 0;
  virtual MaybeError SetAreas(std::span<const uint8_t> entries) = 0;
  virtual MaybeError ResetAreas() = 0;
  virtual MaybeError SetEncryption() = 0;
  virtual MaybeError ClearEncryption() = 0;
  virtual MaybeError SetAuthKey(AuthKeyBytes key, uint32_t retryLimit) = 0;
  virtual MaybeError ChangeAuthKey(AuthKeyBytes newKey, AuthKeyBytes currentKey, uint32_t retryLimit) = 0;
  virtual MaybeError Authenticate(AuthKeyBytes key) = 0;
  virtual MaybeError Logout() = 0;
  virtual MaybeError SetErasePeriod(uint32_t seconds) = 0;
  virtual MaybeError SetIdleLockPeriod(uint32_t seconds) = 0;
  virtual MaybeError Reconnect() = 0;

 protected:
  ~DriveOperations() = default;
};

// A drive as the backend finds it again: opaque to the C layer, equal for the
// same drive, so one drive keeps one handle.
struct DriveId {
  DriveId(std::string location, std::string name, std::shared_ptr<const void> reach = {})
      : location(std::move(location)), name(std::move(name)), reach(std::move(reach)) {}
  std::string location;
  std::string name;
  // What the backend keeps to reach this drive again, as the search found it.
  std::shared_ptr<const void> reach;
  bool operator==(const DriveId& other) const { return location == other.location && name == other.name; }
};

using DriveAction = std::function<MaybeError(DriveOperations&)>;

class DriveBackend {
 public:
  virtual ~DriveBackend() = default;

  // The drives present now, in a stable order.
  virtual std::vector<DriveId> Enumerate() = 0;
  // False when the drive refuses to give a handle.
  virtual bool Open(const DriveId& drive) = 0;
  // One operation on the drive; the transport's failures come back like the
  // drive's own refusals.
  virtual MaybeError Run(const DriveId& drive, Operation operation, const DriveAction& action) = 0;
};

// The backend the C operations use; each build of the library links one.
DriveBackend& TheBackend();

}  // namespace orsel::vdrive

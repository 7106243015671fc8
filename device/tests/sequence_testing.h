// For tests of the drive sequences against the scripted library: the calls
// made, and the outcomes they should end with.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "device/area_table.h"
#include "device/device_error.h"
#include "device/device_status.h"
#include "device/sequence_outcome.h"
#include "orselctrl/testing/fake_orselctrl.h"

namespace orsel::testing {

inline constexpr ORSEL_HANDLE kSequenceHandle = 7;

// The calls so far, without the "ORSEL_" of each name.
inline std::vector<std::string> Ops() {
  std::vector<std::string> names = fake::CallNames();
  for (std::string& name : names) name.erase(0, name.find('_') + 1);
  return names;
}

inline DeviceStatus StatusOf(uint8_t lockByte) {
  DeviceStatus status;
  status.SetLockByte(lockByte);
  return status;
}

// A drive of 3840 MB, unconfigured (its first entry unallocated, whatever
// the header counts) or with the planned layout.
inline AreaTable TableOf3840MB(bool configured) {
  AreaTable table;
  table.SetTotalSectors(7864320);
  table.SetDataLength(30);
  if (configured) {
    table.WritePlannedLayout();
  } else {
    AreaEntry unallocated;
    unallocated.SetSectorCount(AreaEntry::kUnallocated);
    table.SetEntry(0, unallocated);
  }
  return table;
}

// A failure whose device error text shows `shown`.
inline SequenceOutcome FailedWith(Operation call, const ErrorInfo& error, const ErrorInfo& shown) {
  return SequenceOutcome{.ending = Ending::kFailed,
                         .failedCall = call,
                         .error = error,
                         .notice = Notice{DeviceErrorText(shown), NoticeKind::kError}};
}
inline SequenceOutcome FailedWith(Operation call, const ErrorInfo& error) {
  return FailedWith(call, error, error);
}

// The library answering a second error read with a record of its own.
inline fake::Reply ErrorReadGiving(const ErrorInfo& error) {
  fake::Reply reply;
  reply.error = error;
  return reply;
}

}  // namespace orsel::testing

namespace orsel {
// What a failing comparison prints.
inline void PrintTo(const SequenceOutcome& o, std::ostream* out) {
  *out << "ending " << static_cast<int>(o.ending) << ", failed call "
       << (o.failedCall ? static_cast<int>(*o.failedCall) : -1) << ", notice '"
       << (o.notice ? o.notice->text : std::string("-")) << "' kind "
       << (o.notice ? static_cast<int>(o.notice->kind) : -1) << ", pause " << o.pauseAfterNotice.count()
       << " ms";
  if (o.error) *out << ", error " << o.error->ErrorCode() << "/" << int{o.error->SenseKey()};
}
}  // namespace orsel

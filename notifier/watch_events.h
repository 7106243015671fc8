// What prompts orsel watch to look at the drives before its interval is up:
// udev's block devices coming and going, where the system has udev.
#pragma once

#include <memory>

#include "notifier/reporter.h"
#include "notifier/watch.h"

namespace notifier {

class DriveEvents {
 public:
  virtual ~DriveEvents() = default;
  // Readable when something may have come or gone.
  virtual int Fd() const = 0;
  // Takes in what is waiting. False once the source is broken and should be
  // dropped; `heard` says whether a drive may have come or gone. Nothing of
  // an event is believed: it only prompts a look.
  virtual bool Take(bool& heard) = 0;
};

// udev's add and remove events of block devices through sd-device; nothing
// without libsystemd or where the monitor cannot start (no udev, as in most
// containers), and the watch then relies on its interval alone.
std::unique_ptr<DriveEvents> OpenBlockDeviceEvents();

// The watch with `events` prompting the looks between intervals (none: the
// interval alone).
orsel::ExitStatus Watch(const WatchOptions& options, Reporter& reporter, std::unique_ptr<DriveEvents> events);

}  // namespace notifier

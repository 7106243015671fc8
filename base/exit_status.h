// How a program of the project ends, numbered alike in orsel, Settings and
// Auth, so that a script reads them the same way; each program's main alone
// turns it into the process's number.
#pragma once

namespace orsel {

enum class ExitStatus : int {
  kDone = 0,
  kRefused = 1,  // the drive refused or failed, or a question was declined
  kUsage = 2,
  kWrongPassword = 3,
  kNoDrive = 4,  // none, more than one, or not the one named with --drive
  // orsel check answers by the monitoring plugins' convention instead.
  kCheckOk = 0,
  kCheckWarning = 1,
  kCheckCritical = 2,
  kCheckUnknown = 3,
};

}  // namespace orsel

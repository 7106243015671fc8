// A program that holds a password keeps it out of core files: no core file
// is written for it, and it is not dumpable, so that neither a crash nor a
// process of the same user attaching to it (ptrace, /proc/PID/mem) reaches
// its memory. Screen readers are unaffected: they talk to the program over
// D-Bus.
#pragma once

namespace orsel {

// Call first thing in main or OnInit. False when either setting failed;
// the program goes on all the same.
bool StayOutOfCoreFiles();

}  // namespace orsel

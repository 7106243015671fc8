// Holds the single-instance lock NAME in DIRECTORY from a process of its own,
// as a running copy of Settings would, until its standard input closes.
// Prints "held" once the lock is taken.
#include <unistd.h>
#include <wx/init.h>
#include <wx/snglinst.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NAME DIRECTORY\n", argv[0]);
    return 2;
  }
  wxInitializer initializer;
  wxSingleInstanceChecker lock(wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2]));
  if (lock.IsAnotherRunning()) return 1;
  std::puts("held");
  std::fflush(stdout);
  char ignored;
  while (read(STDIN_FILENO, &ignored, 1) > 0) {
  }
  return 0;
}

#include "notifier/systemd_library.h"

#include <dlfcn.h>

namespace notifier {

namespace {

void* SystemdLibrary() {
  // Kept loaded for the life of the process: connections outlive any caller.
  static void* const kLibrary = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  return kLibrary;
}

}  // namespace

bool LookUpSystemdSymbol(const char* name, void*& symbol) {
  void* library = SystemdLibrary();
  symbol = library == nullptr ? nullptr : dlsym(library, name);
  return symbol != nullptr;
}

}  // namespace notifier

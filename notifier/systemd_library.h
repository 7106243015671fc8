// libsystemd, loaded only by the commands that talk to the bus or watch the
// devices, so that every other command starts without it and its libraries.
#pragma once

namespace notifier {

// The library's symbol `name`; false when the library (loaded on the first
// call and kept) or the symbol is missing.
bool LookUpSystemdSymbol(const char* name, void*& symbol);

// The library's function `name`, typed by its declaration in the header.
template <class Function>
bool LookUpSystemd(const char* name, Function& function) {
  void* symbol = nullptr;
  if (!LookUpSystemdSymbol(name, symbol)) return false;
  // dlsym answers every symbol as data; the header gives the function its type.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
  function = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace notifier

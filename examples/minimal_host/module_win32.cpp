#include "module.h"

#include <windows.h>

void* open_module(const char* path, std::string& error) {
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* module_entry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void close_module(void* module) {
  FreeLibrary(static_cast<HMODULE>(module));
}

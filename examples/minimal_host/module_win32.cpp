#include "module.h"

#include <windows.h>

#include <cstring>

// idmint.dll imports hollin_ui.dll from its own folder. A module named by a
// path is loaded by its full path with LOAD_WITH_ALTERED_SEARCH_PATH, so that
// Windows looks for its imports there and not beside this program (a plain
// LoadLibrary fails with error 126 when the host lives elsewhere). A bare file
// name is searched for as usual, beside this program first.
void* open_module(const char* path, std::string& error) {
  HMODULE module = nullptr;
  if (std::strpbrk(path, "\\/:") == nullptr) {
    module = LoadLibraryA(path);
  } else {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length > 0 && length < sizeof full) {
      module = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
  if (module == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* module_entry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void close_module(void* module) {
  FreeLibrary(static_cast<HMODULE>(module));
}

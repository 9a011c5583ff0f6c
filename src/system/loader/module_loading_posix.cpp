// Module loading and resources on POSIX systems, in the Windows shapes.
//
// A shared object is loaded with RTLD_NOW, so a module with unresolved
// references fails to load instead of failing later, and RTLD_LOCAL, so its
// symbols do not take part in resolving other modules. Failures set the
// calling thread's last error, as the Windows calls do.
#include "platform/syscalls.h"

#include <dlfcn.h>

namespace idmint::posix {
namespace {

// The Windows codes for these failures.
constexpr DWORD error_invalid_handle = 6;
constexpr DWORD error_mod_not_found = 126;
constexpr DWORD error_proc_not_found = 127;

thread_local DWORD t_last_error = ERROR_SUCCESS;

}  // namespace

HMODULE LoadLibraryA(LPCSTR path) {
  HMODULE module = path == nullptr ? nullptr : ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) t_last_error = error_mod_not_found;
  return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  void* found = module == nullptr || name == nullptr ? nullptr : ::dlsym(module, name);
  if (found == nullptr) {
    t_last_error = error_proc_not_found;
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(found);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr || ::dlclose(module) != 0) {
    t_last_error = error_invalid_handle;
    return FALSE;
  }
  return TRUE;
}

// A shared object carries no Windows resources.
HRSRC FindResourceA(HMODULE, LPCSTR, LPCSTR) {
  t_last_error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

DWORD GetLastError() {
  return t_last_error;
}

void set_last_error(DWORD error) {
  t_last_error = error;
}

}  // namespace idmint::posix

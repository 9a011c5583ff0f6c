#include "system/info/file_version.h"

#include "platform/syscalls.h"

namespace idmint {

narrow_string sibling_module_version_text() {
  const platform::syscall_table& sys = platform::syscalls();
  HMODULE module = sys.GetModuleHandleA("hollin_iface.dll");
  if (module == nullptr) return narrow_string();
  char path[MAX_PATH];
  const DWORD length = sys.GetModuleFileNameA(module, path, sizeof(path));
  // A full buffer may hold a cut path without its zero byte.
  if (length == 0 || length >= sizeof(path)) return narrow_string();
  return file_version_text(path);
}

}  // namespace idmint

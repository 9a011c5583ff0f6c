#include "runtime/module_path.h"

#include "platform/syscalls.h"

namespace idmint {

narrow_string module_file_name_of(const void* code_address) {
  const platform::syscall_table& sys = platform::syscalls();
  // A function pointer is what the probe takes; the address only names a byte.
  FARPROC probe = reinterpret_cast<FARPROC>(const_cast<void*>(code_address));
  if (sys.IsBadCodePtr(probe)) return narrow_string();

  MEMORY_BASIC_INFORMATION region;
  if (sys.VirtualQuery(code_address, &region, sizeof(region)) == 0) return narrow_string();

  char path[MAX_PATH];
  const DWORD length =
      sys.GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), path, sizeof(path));
  // 0 is a failure; a full buffer may hold a cut path without its zero byte.
  if (length == 0 || length >= sizeof(path)) return narrow_string();

  for (DWORD end = length; end > 0; --end) {
    if (path[end - 1] == '\\') return narrow_string(path + end, path + length);
  }
  return narrow_string();
}

}  // namespace idmint

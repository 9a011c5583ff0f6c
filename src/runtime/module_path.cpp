#include "runtime/module_path.h"

#include "platform/syscalls.h"

namespace idmint {
namespace {

// The platform's classic path limit: longer paths are not supported.
constexpr DWORD path_buffer_size = 260;

// A module file path, or empty text when the query fails or the path is cut
// to the buffer (a full buffer may hold a cut path without its zero byte).
narrow_string module_file_path(HMODULE module) {
  char path[path_buffer_size];
  const DWORD length = platform::syscalls().GetModuleFileNameA(module, path, path_buffer_size);
  if (length == 0 || length >= path_buffer_size) return narrow_string();
  return narrow_string(path, path + length);
}

}  // namespace

bool is_readable_code(const void* address) {
  // A function pointer is what the probe takes; the address only names a byte.
  FARPROC probe = reinterpret_cast<FARPROC>(const_cast<void*>(address));
  return !platform::syscalls().IsBadCodePtr(probe);
}

bool find_code_module(const void* code_address, code_module& found) {
  MEMORY_BASIC_INFORMATION region{};
  if (platform::syscalls().VirtualQuery(code_address, &region, sizeof(region)) == 0) return false;
  // A free region has no allocation base, and a null handle would name the
  // main executable instead of the module that holds the address.
  if (region.AllocationBase == nullptr) return false;
  narrow_string path = module_file_path(static_cast<HMODULE>(region.AllocationBase));
  if (path.empty()) return false;
  found.base = region.AllocationBase;
  found.path.swap(path);
  return true;
}

narrow_string main_executable_path() {
  return module_file_path(nullptr);
}

narrow_string path_file_name(const narrow_string& path) {
  const std::size_t separator = path.rfind(platform::path_separator);
  if (separator == narrow_string::npos) return narrow_string();
  return path.substr(separator + 1);
}

narrow_string module_file_name_of(const void* code_address) {
  code_module found;
  if (!is_readable_code(code_address) || !find_code_module(code_address, found)) {
    return narrow_string();
  }
  return path_file_name(found.path);
}

}  // namespace idmint

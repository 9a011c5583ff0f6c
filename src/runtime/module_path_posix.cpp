#include "runtime/module_path.h"

#include "platform/syscalls.h"

#include <cstring>

namespace idmint {

namespace posix {

int dladdr(const void* address, Dl_info* info) {
  return ::dladdr(address, info);
}

}  // namespace posix

narrow_string module_file_name_of(const void* code_address) {
  // The loaded object that maps the address stands in for the region query and
  // the bad-pointer probe: an address outside every object fails here.
  Dl_info info{};
  if (platform::syscalls().dladdr(code_address, &info) == 0 || info.dli_fname == nullptr)
    return narrow_string();
  const char* slash = std::strrchr(info.dli_fname, '/');
  if (slash == nullptr) return narrow_string();
  return narrow_string(slash + 1);
}

}  // namespace idmint

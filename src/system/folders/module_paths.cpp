#include "system/folders/module_paths.h"

#include "platform/system_types.h"
#include "runtime/module_path.h"

namespace idmint {
namespace {

// An address inside this module's own code.
void module_code_marker() {}

const void* own_code() {
  return reinterpret_cast<const void*>(&module_code_marker);
}

narrow_string folder_part(const narrow_string& path) {
  const std::size_t separator = path.rfind(platform::path_separator);
  if (separator == narrow_string::npos) return narrow_string();
  return path.substr(0, separator + 1);
}

}  // namespace

narrow_string host_executable_path() {
  return main_executable_path();
}

narrow_string host_executable_folder() {
  return folder_part(host_executable_path());
}

narrow_string module_path() {
  code_module found;
  if (!is_readable_code(own_code()) || !find_code_module(own_code(), found)) {
    return narrow_string();
  }
  return found.path;
}

narrow_string module_folder() {
  return folder_part(module_path());
}

narrow_string module_file_name() {
  return module_file_name_of(own_code());
}

}  // namespace idmint

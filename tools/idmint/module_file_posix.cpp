#include "via_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace idmint::cli {
namespace {

// The runtime name (the SONAME), which upgrades keep; the development link
// may be missing or belong to another version.
constexpr char module_file_name[] = IDMINT_MODULE_SONAME;

std::string program_folder(const char* program_path) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string program = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                                   : std::string(program_path != nullptr ? program_path : "");
  const std::size_t cut = program.find_last_of('/');
  return cut == std::string::npos ? std::string("./") : program.substr(0, cut + 1);
}

}  // namespace

std::string default_module_path(const char* program_path) {
  const std::string folder = program_folder(program_path);
  const std::string beside = folder + module_file_name;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder + IDMINT_BIN_TO_LIB + "/" + module_file_name;
}

std::string module_load_error(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) {
    dlclose(handle);
    return std::string();
  }
  const char* text = dlerror();
  return text != nullptr ? text : "cannot be loaded";
}

}  // namespace idmint::cli

#include "com/module_file.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace idmint::test {
namespace {

struct private_folder {
  std::string path;
  ~private_folder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string file_beside_program(const char* name) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return (program.parent_path() / name).string();
}

void* load_module_file(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* find_module_export(void* module, const char* name) {
  return dlsym(module, name);
}

bool free_module_file(void* module) {
  return dlclose(module) == 0;
}

bool module_file_loaded(const std::string& path) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);
  return true;
}

void use_private_data_folder() {
  static private_folder folder;
  if (!folder.path.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "idmint-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  folder.path = pattern;
  setenv("IDMINT_DATA_DIR", folder.path.c_str(), 1);
}

}  // namespace idmint::test

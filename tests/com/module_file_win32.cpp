#include "com/module_file.h"

#include <windows.h>

namespace idmint::test {

std::string file_beside_program(const char* name) {
  char program[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string path(program, length);
  const std::string::size_type slash = path.find_last_of("\\/");
  path.erase(slash == std::string::npos ? 0 : slash + 1);
  return path + name;
}

void* load_module_file(const std::string& path) {
  return LoadLibraryA(path.c_str());
}

void* find_module_export(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool free_module_file(void* module) {
  return FreeLibrary(static_cast<HMODULE>(module)) != FALSE;
}

bool module_file_loaded(const std::string& path) {
  return GetModuleHandleA(path.c_str()) != nullptr;
}

// The prefix's common application data folder belongs to the test run.
void use_private_data_folder() {}

}  // namespace idmint::test

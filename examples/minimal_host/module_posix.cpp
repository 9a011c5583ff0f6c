/*
 * Loads the module with all symbols resolved at once, so a missing one fails in open_module.
 */
#include "module.h"

#include <dlfcn.h>

void* open_module(const char* path, std::string& error) {
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) error = dlerror();
  return module;
}

void* module_entry(void* module, const char* name) {
  return dlsym(module, name);
}

void close_module(void* module) {
  dlclose(module);
}

// The module's load and unload steps, run by the dynamic loader: on dlopen
// before any export can be called, on dlclose (or exit) after the last.
// These run before the module's global objects are destroyed, so the
// generator's lock is still there at detach.
#include "com/class_table.h"

namespace {

__attribute__((constructor)) void on_module_load() {
  idmint::module_attach(nullptr);
}

__attribute__((destructor)) void on_module_unload() {
  idmint::module_detach(true);
}

}  // namespace

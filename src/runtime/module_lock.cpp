#include "runtime/module_lock.h"

namespace idmint {

namespace {
LONG g_module_lock_count = 0;
}  // namespace

void lock_module() {
  atomic_increment_count(&g_module_lock_count);
}

void unlock_module() {
  atomic_decrement_count(&g_module_lock_count);
}

LONG module_lock_count() {
  return atomic_read_count(&g_module_lock_count);
}

}  // namespace idmint

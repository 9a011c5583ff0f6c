#include "runtime/module_lock.h"

#include <windows.h>

namespace idmint {

LONG atomic_increment_count(LONG* count) {
  return InterlockedIncrement(count);
}

LONG atomic_decrement_count(LONG* count) {
  return InterlockedDecrement(count);
}

LONG atomic_read_count(const LONG* count) {
  // A compare-exchange that never changes the value is a full-barrier read.
  return InterlockedCompareExchange(const_cast<LONG*>(count), 0, 0);
}

}  // namespace idmint

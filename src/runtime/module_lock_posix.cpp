#include "runtime/module_lock.h"

namespace idmint {

LONG atomic_increment_count(LONG* count) {
  return __atomic_add_fetch(count, 1, __ATOMIC_SEQ_CST);
}

LONG atomic_decrement_count(LONG* count) {
  return __atomic_sub_fetch(count, 1, __ATOMIC_SEQ_CST);
}

LONG atomic_read_count(const LONG* count) {
  return __atomic_load_n(count, __ATOMIC_SEQ_CST);
}

}  // namespace idmint

// The module lock count: one process-wide signed 32-bit count that keeps the
// module loaded. Every live COM instance, every class object held by a client,
// every outstanding LockServer(true) and every live counted object holds one
// unit; DllCanUnloadNow answers S_OK exactly when it is 0.
#pragma once

#include "platform/system_types.h"

namespace idmint {

// The count after an atomic (sequentially consistent) change by 1.
LONG atomic_increment_count(LONG* count);
LONG atomic_decrement_count(LONG* count);
// An atomic read of the count.
LONG atomic_read_count(const LONG* count);

void lock_module();
void unlock_module();

// A snapshot; other threads may change it right after.
LONG module_lock_count();

}  // namespace idmint

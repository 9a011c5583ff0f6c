// A process-wide lock around one critical section, taken through lock_guard.
#pragma once

#include "platform/syscalls.h"

namespace idmint {

class mutex {
 public:
  mutex();
  virtual ~mutex();
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;

  // Through the seam's table, which the caller has looked up.
  void lock(const platform::syscall_table& sys) { sys.EnterCriticalSection(&section_); }
  void unlock(const platform::syscall_table& sys) { sys.LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

// Unlocks on every way out of its scope, an exception included.
class lock_guard {
 public:
  // The seam's table is looked up once for both calls; a test that swaps an
  // entry swaps it in that same table.
  explicit lock_guard(mutex& m) : mutex_(m), sys_(platform::syscalls()) { mutex_.lock(sys_); }
  ~lock_guard() { mutex_.unlock(sys_); }
  lock_guard(const lock_guard&) = delete;
  lock_guard& operator=(const lock_guard&) = delete;

 private:
  mutex& mutex_;
  const platform::syscall_table& sys_;
};

}  // namespace idmint

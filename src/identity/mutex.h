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

  void lock();
  void unlock();

 private:
  CRITICAL_SECTION section_;
};

// Unlocks on every way out of its scope, an exception included.
class lock_guard {
 public:
  explicit lock_guard(mutex& m) : mutex_(m) { mutex_.lock(); }
  ~lock_guard() { mutex_.unlock(); }
  lock_guard(const lock_guard&) = delete;
  lock_guard& operator=(const lock_guard&) = delete;

 private:
  mutex& mutex_;
};

}  // namespace idmint

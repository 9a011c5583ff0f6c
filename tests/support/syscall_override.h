// Replaces one entry of the platform seam for the life of a scope.
//
//   scoped_syscall fail(&idmint::platform::syscall_table::GetAdaptersInfo, failing_enum);
//
// The entry is put back when the scope ends; a fixture that replaces several
// entries can instead call idmint::platform::restore_syscalls() in TearDown.
#pragma once

#include "platform/syscalls.h"

namespace idmint::test {

template <typename Fn>
class scoped_syscall {
 public:
  scoped_syscall(Fn platform::syscall_table::*member, Fn replacement)
      : member_(member), saved_(platform::syscalls().*member) {
    platform::syscalls().*member_ = replacement;
  }
  ~scoped_syscall() { platform::syscalls().*member_ = saved_; }
  scoped_syscall(const scoped_syscall&) = delete;
  scoped_syscall& operator=(const scoped_syscall&) = delete;

 private:
  Fn platform::syscall_table::*member_;
  Fn saved_;
};

template <typename Fn>
scoped_syscall(Fn platform::syscall_table::*, Fn) -> scoped_syscall<Fn>;

}  // namespace idmint::test

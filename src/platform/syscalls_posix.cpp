#include "platform/syscalls.h"

namespace idmint::platform {

syscall_table& syscalls() {
  static syscall_table live = default_syscalls();
  return live;
}

void restore_syscalls() {
  syscalls() = default_syscalls();
}

}  // namespace idmint::platform

#include "platform/syscalls.h"

namespace idmint::platform {

// syscalls() and the defaults are defined beside the stand-ins they name.

void restore_syscalls() {
  syscalls() = default_syscalls();
}

}  // namespace idmint::platform

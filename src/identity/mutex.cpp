#include "identity/mutex.h"

namespace idmint {

mutex::mutex() {
  platform::syscalls().InitializeCriticalSection(&section_);
}

mutex::~mutex() {
  platform::syscalls().DeleteCriticalSection(&section_);
}

}  // namespace idmint

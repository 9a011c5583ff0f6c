#include "identity/mutex.h"

namespace idmint {

mutex::mutex() {
  platform::syscalls().InitializeCriticalSection(&section_);
}

mutex::~mutex() {
  platform::syscalls().DeleteCriticalSection(&section_);
}

void mutex::lock() {
  platform::syscalls().EnterCriticalSection(&section_);
}

void mutex::unlock() {
  platform::syscalls().LeaveCriticalSection(&section_);
}

}  // namespace idmint

#include "system/info/system_info.h"

#include "platform/syscalls.h"

namespace idmint {

bool can_lock_service_database() {
  const platform::syscall_table& sys = platform::syscalls();
  SC_HANDLE manager = sys.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_LOCK);
  if (manager == nullptr) return false;
  bool granted = false;
  SC_LOCK lock = sys.LockServiceDatabase(manager);
  if (lock != nullptr) {
    sys.UnlockServiceDatabase(lock);
    granted = true;
  } else {
    // Another process holding the lock means the access itself was granted.
    granted = sys.GetLastError() == ERROR_SERVICE_DATABASE_LOCKED;
  }
  sys.CloseServiceHandle(manager);
  return granted;
}

}  // namespace idmint

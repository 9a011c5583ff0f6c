// The service manager on POSIX systems: the right to lock its database is the
// right to manage system services, held by a process whose effective user is
// root or whose effective capabilities include CAP_SYS_ADMIN. Nothing is
// locked; the handle and the lock are tokens of this process.
#include "platform/syscalls.h"

#include <sys/capability.h>
#include <unistd.h>

namespace idmint::posix {
namespace {

char g_manager_token;
char g_lock_token;

bool may_manage_services() {
  if (::geteuid() == 0) return true;
  cap_t capabilities = ::cap_get_proc();
  if (capabilities == nullptr) return false;
  cap_flag_value_t value = CAP_CLEAR;
  const bool held =
      ::cap_get_flag(capabilities, CAP_SYS_ADMIN, CAP_EFFECTIVE, &value) == 0 && value == CAP_SET;
  ::cap_free(capabilities);
  return held;
}

}  // namespace

// Only the local manager and its active database exist.
SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access) {
  if (machine != nullptr || database != nullptr || (access & ~SC_MANAGER_LOCK) != 0) return nullptr;
  return may_manage_services() ? &g_manager_token : nullptr;
}

SC_LOCK LockServiceDatabase(SC_HANDLE manager) {
  return manager == &g_manager_token ? &g_lock_token : nullptr;
}

BOOL UnlockServiceDatabase(SC_LOCK lock) {
  return lock == &g_lock_token ? TRUE : FALSE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  return handle == &g_manager_token ? TRUE : FALSE;
}

}  // namespace idmint::posix

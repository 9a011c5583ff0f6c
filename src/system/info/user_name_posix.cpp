// The user on POSIX systems: the name of the effective user, as GetUserNameA
// reports it (the count with the terminating zero; a short buffer fails with
// the count needed).
#include "platform/syscalls.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace idmint::posix {

BOOL GetUserNameA(LPSTR name, LPDWORD size) {
  if (name == nullptr || size == nullptr) return FALSE;
  passwd entry{};
  passwd* found = nullptr;
  int error = ERANGE;
  std::unique_ptr<char[]> scratch;
  // Grows the record's scratch space while the entry does not fit.
  for (std::size_t capacity = 1024; error == ERANGE && capacity <= (1u << 20); capacity *= 2) {
    scratch.reset(new (std::nothrow) char[capacity]);
    if (scratch == nullptr) return FALSE;
    error = ::getpwuid_r(::geteuid(), &entry, scratch.get(), capacity, &found);
  }
  if (error != 0 || found == nullptr || found->pw_name == nullptr) return FALSE;
  const std::size_t length = std::strlen(found->pw_name);
  if (length + 1 > *size) {
    *size = static_cast<DWORD>(length + 1);
    return FALSE;
  }
  std::memcpy(name, found->pw_name, length + 1);
  *size = static_cast<DWORD>(length + 1);
  return TRUE;
}

}  // namespace idmint::posix

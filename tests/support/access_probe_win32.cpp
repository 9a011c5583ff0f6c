#include "support/access_probe.h"

#include "platform/syscalls.h"

namespace idmint::test {
namespace {

int g_grants = 0;
decltype(platform::syscall_table::LookupAccountNameA) g_saved_lookup = nullptr;

BOOL WINAPI failing_lookup(LPCSTR, LPCSTR, PSID, LPDWORD, LPSTR, LPDWORD, PSID_NAME_USE) {
  ++g_grants;
  SetLastError(ERROR_NONE_MAPPED);
  return FALSE;
}

}  // namespace

grant_counter::grant_counter() {
  g_grants = 0;
  g_saved_lookup = platform::syscalls().LookupAccountNameA;
  platform::syscalls().LookupAccountNameA = failing_lookup;
}
grant_counter::~grant_counter() {
  platform::syscalls().LookupAccountNameA = g_saved_lookup;
}
int grant_counter::count() const {
  return g_grants;
}

}  // namespace idmint::test

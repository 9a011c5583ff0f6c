#include "support/access_probe.h"

#include "platform/syscalls.h"

namespace idmint::test {
namespace {

int g_grants = 0;
decltype(platform::syscall_table::lookup_group) g_saved_lookup = nullptr;

int failing_lookup(const char*, gid_t*) {
  ++g_grants;
  return 1;
}

}  // namespace

grant_counter::grant_counter() {
  g_grants = 0;
  g_saved_lookup = platform::syscalls().lookup_group;
  platform::syscalls().lookup_group = failing_lookup;
}
grant_counter::~grant_counter() {
  platform::syscalls().lookup_group = g_saved_lookup;
}
int grant_counter::count() const {
  return g_grants;
}

}  // namespace idmint::test

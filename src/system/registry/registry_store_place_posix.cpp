// Where the registry stores live, and which store holds each root.
#include "system/registry/registry_store_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace idmint::posix {
namespace {

const char* const machine_store_default = "/var/lib/idmint-registry/machine.sqlite3";
const char* const user_store_below_data_home = "/idmint/registry.sqlite3";

// An unset, empty or relative variable counts as not given and leaves value as it was, so the
// caller can go on to its next choice.
bool absolute_variable(const char* name, narrow_string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] != '/') return false;
  value.assign(text);
  return true;
}

bool home_folder(narrow_string& home) {
  if (absolute_variable("HOME", home)) return true;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r returns 0 with a null result when the account has no entry, so both are tested. An
  // entry too long for the buffer is an error and also ends in false.
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return false;
  }
  home.assign(found->pw_dir);
  return true;
}

}  // namespace

bool registry_store_of_root(HKEY root, registry_store_kind& kind, std::int64_t& root_id) {
  const auto code = reinterpret_cast<std::intptr_t>(root);
  // With the 32-bit LONG of the Windows API these bounds are negative once widened, so a root
  // handle matches only in its sign-extended form. HKEY_CURRENT_USER, 0x80000001, passes and gets
  // row 1 + 1 = 2.
  if (code < static_cast<LONG>(0x80000000u) || code > static_cast<LONG>(0x80000006u) ||
      code == static_cast<LONG>(0x80000004u)) {
    return false;
  }
  root_id = (code & 0xF) + 1;
  kind = root == HKEY_CURRENT_USER ? registry_store_kind::user : registry_store_kind::machine;
  return true;
}

DWORD registry_store_path(registry_store_kind kind, narrow_string& path) {
  try {
    if (kind == registry_store_kind::machine) {
      if (!absolute_variable("IDMINT_MACHINE_REGISTRY", path)) path.assign(machine_store_default);
      return ERROR_SUCCESS;
    }
    if (absolute_variable("IDMINT_USER_REGISTRY", path)) return ERROR_SUCCESS;
    narrow_string base;
    if (!absolute_variable("XDG_DATA_HOME", base)) {
      if (!home_folder(base)) return ERROR_PATH_NOT_FOUND;
      base.append("/.local/share");
    }
    path = base + user_store_below_data_home;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

narrow_string registry_working_store(const narrow_string& published) {
  // For "/a/m.db" this gives "/a/m.db.writer/m.db", the same place open_machine builds from its
  // folder and suffix; the two must agree. Without a slash, npos + 1 wraps to 0 and the whole text
  // is the leaf.
  const std::size_t slash = published.rfind('/');
  const narrow_string leaf = published.substr(slash + 1);
  return published.substr(0, slash + 1) + leaf + ".writer/" + leaf;
}

}  // namespace idmint::posix

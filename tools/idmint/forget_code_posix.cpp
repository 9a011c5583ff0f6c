#include "forget_code.h"

#include "platform/syscalls.h"

#include <unistd.h>

#include <vector>

namespace idmint::cli {

bool may_forget_code(std::string& why) {
  if (::geteuid() == 0) return true;
  gid_t users = 0;
  if (idmint::platform::syscalls().lookup_group("users", &users) == 0) {
    if (::getegid() == users) return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    for (int i = 0; i < got; ++i) {
      if (groups[static_cast<std::size_t>(i)] == users) return true;
    }
  }
  why = "only root or a member of the group users may remove the stored product code";
  return false;
}

}  // namespace idmint::cli

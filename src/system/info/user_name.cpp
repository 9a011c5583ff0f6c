#include "system/info/system_info.h"

#include "platform/syscalls.h"

#include <cstring>

namespace idmint {

bool read_user_name(user_info& info) {
  char name[256] = {};
  DWORD size = 255;
  if (!platform::syscalls().GetUserNameA(name, &size) || static_cast<std::int32_t>(size) <= 0)
    return false;
  // The count includes the terminating zero; the name ends at the first one.
  info.user_name.assign(name, ::strnlen(name, size));
  info.extra.clear();
  return true;
}

}  // namespace idmint

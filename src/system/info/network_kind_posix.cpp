// IPv4 interfaces on POSIX systems: every IPv4 address of an interface that is
// up, as the Windows interface list holds them, with the loopback and
// point-to-point flags in their Windows values.
#include "system/info/interface_flags.h"
#include "system/info/system_info.h"

#include "platform/syscalls.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace idmint {

namespace posix {

int getifaddrs(ifaddrs** list) {
  return ::getifaddrs(list);
}

void freeifaddrs(ifaddrs* list) {
  ::freeifaddrs(list);
}

}  // namespace posix

std::int32_t network_connection_kind() {
  const platform::syscall_table& sys = platform::syscalls();
  ifaddrs* list = nullptr;
  if (sys.getifaddrs(&list) != 0) return -1;
  std::uint32_t flags[interface_list_capacity];
  std::size_t count = 0;
  bool overflow = false;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0) continue;
    // A list longer than the Windows buffer holds fails there as a whole.
    if (count == interface_list_capacity) {
      overflow = true;
      break;
    }
    std::uint32_t windows_flags = 0;
    if (entry->ifa_flags & IFF_LOOPBACK) windows_flags |= interface_flag_loopback;
    if (entry->ifa_flags & IFF_POINTOPOINT) windows_flags |= interface_flag_point_to_point;
    flags[count++] = windows_flags;
  }
  if (list != nullptr) sys.freeifaddrs(list);
  return overflow ? -1 : network_kind_of(flags, count);
}

}  // namespace idmint

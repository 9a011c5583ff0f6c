#include "system/info/interface_flags.h"
#include "system/info/system_info.h"

#include "platform/syscalls.h"

#include <ws2tcpip.h>

#include <cstring>

namespace idmint {

static_assert(sizeof(INTERFACE_INFO) == 76, "entries of the interface list");
static_assert(SIO_GET_INTERFACE_LIST == 0x4004747F, "the interface list's control code");

std::int32_t network_connection_kind() {
  const platform::syscall_table& sys = platform::syscalls();
  // Fails when the process has not started the sockets library; the module
  // never starts it.
  const SOCKET socket = sys.WSASocketA(AF_INET, SOCK_DGRAM, 0, nullptr, 0, 0);
  if (socket == INVALID_SOCKET) return -1;

  char list[interface_list_capacity * sizeof(INTERFACE_INFO)];
  DWORD returned = 0;
  std::int32_t kind = -1;
  if (sys.WSAIoctl(socket, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof(list), &returned,
                   nullptr, nullptr) == 0) {
    std::size_t count = returned / sizeof(INTERFACE_INFO);
    if (count > interface_list_capacity) count = interface_list_capacity;
    std::uint32_t flags[interface_list_capacity];
    for (std::size_t i = 0; i < count; ++i) {
      std::memcpy(&flags[i], list + i * sizeof(INTERFACE_INFO), sizeof(flags[i]));
    }
    kind = network_kind_of(flags, count);
  }
  sys.closesocket(socket);
  return kind;
}

}  // namespace idmint

#include "system/info/fake_interfaces.h"

#include "platform/syscalls.h"

#include <ws2tcpip.h>

#include <cstring>

namespace idmint::test {
namespace {

constexpr SOCKET fake_socket = 0x5A5A;

std::vector<interface_role> g_roles;
int g_taken = 0;
int g_released = 0;

SOCKET WINAPI fake_socket_call(int, int, int, LPWSAPROTOCOL_INFOA, GROUP, DWORD) {
  ++g_taken;
  return fake_socket;
}

int WINAPI fake_ioctl(SOCKET socket, DWORD code, LPVOID, DWORD, LPVOID out, DWORD out_size,
                      LPDWORD returned, LPWSAOVERLAPPED, LPWSAOVERLAPPED_COMPLETION_ROUTINE) {
  if (socket != fake_socket || code != SIO_GET_INTERFACE_LIST) return SOCKET_ERROR;
  if (g_roles.size() * sizeof(INTERFACE_INFO) > out_size) return SOCKET_ERROR;
  INTERFACE_INFO* entries = static_cast<INTERFACE_INFO*>(out);
  for (std::size_t i = 0; i < g_roles.size(); ++i) {
    std::memset(&entries[i], 0, sizeof(entries[i]));
    ULONG flags = IFF_UP;
    if (g_roles[i] == interface_role::loopback) flags |= IFF_LOOPBACK;
    if (g_roles[i] == interface_role::local_network) flags |= IFF_BROADCAST | IFF_MULTICAST;
    if (g_roles[i] == interface_role::point_to_point) flags |= IFF_POINTTOPOINT;
    entries[i].iiFlags = flags;
  }
  *returned = static_cast<DWORD>(g_roles.size() * sizeof(INTERFACE_INFO));
  return 0;
}

int WINAPI fake_close(SOCKET socket) {
  if (socket == fake_socket) ++g_released;
  return 0;
}

}  // namespace

scoped_interface_list::scoped_interface_list(std::vector<interface_role> roles) {
  g_roles = std::move(roles);
  g_taken = g_released = 0;
  platform::syscalls().WSASocketA = fake_socket_call;
  platform::syscalls().WSAIoctl = fake_ioctl;
  platform::syscalls().closesocket = fake_close;
}

scoped_interface_list::~scoped_interface_list() {
  const platform::syscall_table& defaults = platform::default_syscalls();
  platform::syscalls().WSASocketA = defaults.WSASocketA;
  platform::syscalls().WSAIoctl = defaults.WSAIoctl;
  platform::syscalls().closesocket = defaults.closesocket;
}

int scoped_interface_list::taken() const {
  return g_taken;
}
int scoped_interface_list::released() const {
  return g_released;
}

}  // namespace idmint::test

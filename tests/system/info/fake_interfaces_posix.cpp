#include "system/info/fake_interfaces.h"

#include "platform/syscalls.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace idmint::test {
namespace {

struct node {
  ifaddrs entry;
  sockaddr_in address;
};

std::vector<interface_role> g_roles;
std::vector<node> g_nodes;
int g_taken = 0;
int g_released = 0;

int fake_getifaddrs(ifaddrs** list) {
  ++g_taken;
  g_nodes.assign(g_roles.size(), node{});
  for (std::size_t i = 0; i < g_roles.size(); ++i) {
    node& n = g_nodes[i];
    n.address.sin_family = AF_INET;
    n.entry.ifa_addr = reinterpret_cast<sockaddr*>(&n.address);
    unsigned flags = IFF_UP | IFF_RUNNING;
    if (g_roles[i] == interface_role::loopback) flags |= IFF_LOOPBACK;
    if (g_roles[i] == interface_role::local_network) flags |= IFF_BROADCAST | IFF_MULTICAST;
    if (g_roles[i] == interface_role::point_to_point) flags |= IFF_POINTOPOINT;
    n.entry.ifa_flags = flags;
    n.entry.ifa_next = i + 1 < g_roles.size() ? &g_nodes[i + 1].entry : nullptr;
  }
  *list = g_nodes.empty() ? nullptr : &g_nodes[0].entry;
  return 0;
}

void fake_freeifaddrs(ifaddrs* list) {
  if (!g_nodes.empty() && list == &g_nodes[0].entry) ++g_released;
}

}  // namespace

scoped_interface_list::scoped_interface_list(std::vector<interface_role> roles) {
  g_roles = std::move(roles);
  g_taken = g_released = 0;
  platform::syscalls().getifaddrs = fake_getifaddrs;
  platform::syscalls().freeifaddrs = fake_freeifaddrs;
}

scoped_interface_list::~scoped_interface_list() {
  platform::syscalls().getifaddrs = platform::default_syscalls().getifaddrs;
  platform::syscalls().freeifaddrs = platform::default_syscalls().freeifaddrs;
  g_nodes.clear();
}

int scoped_interface_list::taken() const {
  return g_taken;
}
// An empty list is null, which is not handed back.
int scoped_interface_list::released() const {
  return g_roles.empty() ? g_taken : g_released;
}

}  // namespace idmint::test

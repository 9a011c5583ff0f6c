// A fake IPv4 interface list behind the seam: the Windows interface list
// (WSASocketA, WSAIoctl, closesocket) or getifaddrs, whichever the platform's
// query reads, holding one address per role given.
#pragma once

#include <vector>

namespace idmint::test {

enum class interface_role { loopback, local_network, point_to_point };

class scoped_interface_list {
 public:
  explicit scoped_interface_list(std::vector<interface_role> roles);
  ~scoped_interface_list();
  scoped_interface_list(const scoped_interface_list&) = delete;
  scoped_interface_list& operator=(const scoped_interface_list&) = delete;

  // How often the list was taken, and how often what was taken (the socket
  // or the list) was given back.
  int taken() const;
  int released() const;
};

}  // namespace idmint::test

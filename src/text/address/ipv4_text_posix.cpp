// POSIX forms of the address conversions (<arpa/inet.h>).
#include "text/address/ipv4_text.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace idmint {

std::uint32_t string_to_ipv4(const narrow_string& text) {
  // Windows Sockets reads a text of one blank as 0.0.0.0, where glibc finds
  // no address; every other blank-only or blank-padded text reads the same
  // on both.
  if (std::strcmp(text.c_str(), " ") == 0) return 0;
  return static_cast<std::uint32_t>(inet_addr(text.c_str()));
}

// inet_ntop writes the same dotted text as inet_ntoa, into our own buffer.
narrow_string ipv4_to_string(std::uint32_t address) {
  in_addr record;
  record.s_addr = address;
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &record, text, sizeof text) == nullptr) return narrow_string();
  return narrow_string(text, std::strlen(text));
}

std::uint32_t endpoint_address(const socket_address_ipv4& endpoint) {
  return static_cast<std::uint32_t>(endpoint.sin_addr.s_addr);
}

std::uint16_t endpoint_port(const socket_address_ipv4& endpoint) {
  return ntohs(endpoint.sin_port);
}

}  // namespace idmint

// Windows Sockets forms of the address conversions (ws2_32).
#include "text/address/ipv4_text.h"

#include <winsock2.h>

#include <cstring>

namespace idmint {

std::uint32_t string_to_ipv4(const narrow_string& text) {
  return static_cast<std::uint32_t>(inet_addr(text.c_str()));
}

narrow_string ipv4_to_string(std::uint32_t address) {
  in_addr record;
  record.s_addr = address;
  // The text lives in a per-thread buffer that the next call reuses: copy it now.
  const char* text = inet_ntoa(record);
  if (text == nullptr) return narrow_string();
  return narrow_string(text, std::strlen(text));
}

std::uint32_t endpoint_address(const socket_address_ipv4& endpoint) {
  return static_cast<std::uint32_t>(endpoint.sin_addr.s_addr);
}

std::uint16_t endpoint_port(const socket_address_ipv4& endpoint) {
  return ntohs(endpoint.sin_port);
}

}  // namespace idmint

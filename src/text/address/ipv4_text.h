// IPv4 addresses and socket addresses as dotted text, and dotted text back
// into an address. Addresses are 32-bit values in network byte order.
#pragma once

#include "runtime/allocation.h"
#include "text/address/socket_address.h"

#include <cstdint>

namespace idmint {

// The sockets layer's inet_addr reading of the text up to its first zero
// byte: fewer than four parts, octal and hex parts are accepted, and the
// address ends at a blank after it; text that is no address gives all bits
// set (INADDR_NONE). Windows' answers on both platforms: a text of one blank
// is 0.0.0.0, a leading blank or a text of blanks alone is no address.
std::uint32_t string_to_ipv4(const narrow_string& text);

// Dotted decimal text, as inet_ntoa writes it.
narrow_string ipv4_to_string(std::uint32_t address);

narrow_string endpoint_address_to_string(const socket_address_ipv4& endpoint);
// The port in host byte order, in decimal.
narrow_string endpoint_port_to_string(const socket_address_ipv4& endpoint);
// "address : port".
narrow_string endpoint_to_string(const socket_address_ipv4& endpoint);

// The record's fields as the platform reads them: the address in network
// byte order, the port converted to host byte order.
std::uint32_t endpoint_address(const socket_address_ipv4& endpoint);
std::uint16_t endpoint_port(const socket_address_ipv4& endpoint);

}  // namespace idmint

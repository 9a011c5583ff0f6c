#include "text/numbers/decimal_text.h"
#include "text/address/ipv4_text.h"

namespace idmint {

narrow_string endpoint_address_to_string(const socket_address_ipv4& endpoint) {
  return ipv4_to_string(endpoint_address(endpoint));
}

narrow_string endpoint_port_to_string(const socket_address_ipv4& endpoint) {
  return number_to_string(static_cast<unsigned short>(endpoint_port(endpoint)));
}

narrow_string endpoint_to_string(const socket_address_ipv4& endpoint) {
  narrow_string text = endpoint_address_to_string(endpoint);
  text += " : ";
  text += endpoint_port_to_string(endpoint);
  return text;
}

}  // namespace idmint

#include "identity/clone_signs.h"

namespace idmint {

std::uint8_t first_address_byte(const std::uint8_t* identity_bytes) {
  return identity_bytes[5];
}

}  // namespace idmint

#include "system/info/interface_flags.h"

namespace idmint {

std::int32_t network_kind_of(const std::uint32_t* flags, std::size_t count) {
  bool point_to_point = false;
  bool local_network = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (flags[i] & interface_flag_loopback) continue;
    if (flags[i] & interface_flag_point_to_point) {
      point_to_point = true;
    } else {
      local_network = true;
    }
  }
  if (point_to_point) return local_network ? 1 : 2;
  return local_network ? 0 : -1;
}

}  // namespace idmint

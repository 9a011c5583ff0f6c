// The network kind of a list of IPv4 interfaces, from their Windows flags.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idmint {

// The Windows interface flags the classification reads (ws2ipdef.h).
inline constexpr std::uint32_t interface_flag_loopback = 0x4;
inline constexpr std::uint32_t interface_flag_point_to_point = 0x8;

// The most interfaces one list holds: 1520 bytes of 76-byte entries.
inline constexpr std::size_t interface_list_capacity = 20;

std::int32_t network_kind_of(const std::uint32_t* flags, std::size_t count);

}  // namespace idmint

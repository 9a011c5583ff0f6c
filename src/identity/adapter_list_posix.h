// The adapter list of GetAdaptersInfo on POSIX systems, read from a sysfs
// network class folder; the default is /sys/class/net.
#pragma once

#include "platform/system_types.h"

#include <cstddef>

namespace idmint::posix {

// Each listed adapter takes this many bytes of the caller's buffer; the record
// is as large as the Windows one, so a buffer holds as many on both platforms.
inline constexpr std::size_t adapter_record_stride = sizeof(IP_ADAPTER_INFO);

DWORD list_adapters(const char* class_net_root, PIP_ADAPTER_INFO info, PULONG size);

}  // namespace idmint::posix

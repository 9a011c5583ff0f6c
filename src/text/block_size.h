// The block size for a total size in bytes: the total itself up to 256 KiB,
// 256 KiB up to a total of 128 MiB, then one doubling per doubling of the
// total, up to 2 MiB for totals above 512 MiB.
#pragma once

#include <cstdint>

namespace idmint {

std::uint32_t block_size_for(std::uint64_t total);

}  // namespace idmint

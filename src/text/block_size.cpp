#include "text/block_size.h"

namespace idmint {

namespace {

constexpr std::uint64_t kib = 1024;
constexpr std::uint64_t mib = 1024 * kib;

}  // namespace

std::uint32_t block_size_for(std::uint64_t total) {
  std::uint64_t block = 2 * mib;
  if (total <= 128 * mib) {
    block = total < 256 * kib ? total : 256 * kib;
  } else if (total <= 256 * mib) {
    block = 512 * kib;
  } else if (total <= 512 * mib) {
    block = 1 * mib;
  }
  return static_cast<std::uint32_t>(block);
}

}  // namespace idmint

// Runs a scope with the allocator failing: after `successes` more blocks, the
// next `failures` allocations yield null. The tests' own allocator library
// (support/test_allocator.h) does this; a program that uses it links that
// library in place of hollin_ui (tests/CMakeLists.txt).
#pragma once

#include "hollin_ui/oom_chunk.h"
#include "support/test_allocator.h"

#include <cstdint>

namespace idmint::test {

class allocation_failure {
 public:
  explicit allocation_failure(std::uint32_t successes, std::uint32_t failures = 1) {
    fail_allocations_after(successes, failures);
  }
  ~allocation_failure() { fail_allocations_after(0, 0); }
  allocation_failure(const allocation_failure&) = delete;
  allocation_failure& operator=(const allocation_failure&) = delete;
};

inline std::int64_t outstanding_blocks() {
  oom_chunk_stats stats{};
  oom_chunk_get_stats(&stats);
  return stats.outstanding;
}

}  // namespace idmint::test

// Runs a scope with the allocator library failing: after `successes` more
// blocks, the next `failures` allocations yield null (see oom_chunk_fail_after).
// The library is shared with any module file the test loads, so this reaches
// the module's own allocations too.
#pragma once

#include "hollin_ui/oom_chunk.h"

#include <cstdint>

namespace idmint::test {

class allocation_failure {
 public:
  explicit allocation_failure(std::uint32_t successes, std::uint32_t failures = 1) {
    oom_chunk_fail_after(successes, failures);
  }
  ~allocation_failure() { oom_chunk_fail_after(0, 0); }
  allocation_failure(const allocation_failure&) = delete;
  allocation_failure& operator=(const allocation_failure&) = delete;
};

inline std::int64_t outstanding_blocks() {
  oom_chunk_stats stats{};
  oom_chunk_get_stats(&stats);
  return stats.outstanding;
}

}  // namespace idmint::test

// A stand-in for the allocator library that counts its calls and fails on
// request, over the C heap.
#pragma once

#include <cstdint>

namespace idmint::test {

struct oom_chunk_calls {
  std::uint64_t allocs;      // every oom_chunk_alloc call
  std::uint64_t frees;       // every oom_chunk_free call, null included
  std::int64_t outstanding;  // blocks handed out and not yet freed
  std::uint32_t last_size;   // size of the last request
};

oom_chunk_calls oom_chunk_counts();

// While set, every oom_chunk_alloc answers null.
void set_oom_chunk_failing(bool failing);

}  // namespace idmint::test

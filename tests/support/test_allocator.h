// The tests' own allocator library: the entry points of hollin_ui over the C
// heap, counting their calls, and failing on request. Compiled into a test
// program it serves the code linked into it; built as a library of the same
// name in a folder of its own (tests/CMakeLists.txt) it serves a module file
// loaded from there too.
#pragma once

#include <cstdint>

namespace idmint::test {

struct oom_chunk_calls {
  std::uint64_t allocs;      // every oom_chunk_alloc call
  std::uint64_t frees;       // every oom_chunk_free call, null included
  std::int64_t outstanding;  // blocks handed out and not yet freed
  std::uint32_t last_size;   // size of the last request
};

// C names: the library form exports them by name (test_allocator.def).
extern "C" {

oom_chunk_calls oom_chunk_counts();

// While set, every oom_chunk_alloc answers null.
void set_oom_chunk_failing(bool failing);

// After the next `successes` blocks, the following `failures` calls answer
// null; then blocks are handed out again. failures = 0 switches it off.
void fail_allocations_after(std::uint32_t successes, std::uint32_t failures);
}

}  // namespace idmint::test

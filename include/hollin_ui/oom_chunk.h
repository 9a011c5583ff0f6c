// The maker's allocator library: the one free store of the idmint module.
#pragma once

#include <cstdint>

extern "C" {

// A block of at least size bytes (a size of 0 included), or null when the
// system heap has none. The block stays valid until oom_chunk_free.
void* oom_chunk_alloc(std::uint32_t size);

// Gives back a block from oom_chunk_alloc; null does nothing.
void oom_chunk_free(void* block);

// What the library has handed out since it was loaded, for tests and tools.
struct oom_chunk_stats {
  std::uint64_t allocations;  // successful oom_chunk_alloc calls
  std::uint64_t frees;        // oom_chunk_free calls with a block
  std::int64_t outstanding;   // blocks not yet freed
};
void oom_chunk_get_stats(oom_chunk_stats* stats);

// For tests only; the module never calls it. After the next `successes`
// blocks have been handed out, the following `failures` calls yield null as
// if the heap were exhausted; then blocks are handed out again. failures = 0
// switches failing off.
void oom_chunk_fail_after(std::uint32_t successes, std::uint32_t failures);
}

#include "hollin_ui/oom_chunk.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_frees{0};

}  // namespace

extern "C" void* oom_chunk_alloc(std::uint32_t size) {
  // malloc(0) may return null; a request for 0 bytes still gets a block.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

extern "C" void oom_chunk_free(void* block) {
  if (block == nullptr) return;
  g_frees.fetch_add(1, std::memory_order_relaxed);
  std::free(block);
}

extern "C" void oom_chunk_get_stats(oom_chunk_stats* stats) {
  if (stats == nullptr) return;
  stats->allocations = g_allocations.load(std::memory_order_relaxed);
  stats->frees = g_frees.load(std::memory_order_relaxed);
  stats->outstanding = static_cast<std::int64_t>(stats->allocations - stats->frees);
}

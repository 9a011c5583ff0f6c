#include "counting_oom_chunk.h"

#include "hollin_ui/oom_chunk.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t> g_allocs{0};
std::atomic<std::uint64_t> g_frees{0};
std::atomic<std::int64_t> g_outstanding{0};
std::atomic<std::uint32_t> g_last_size{0};
std::atomic<bool> g_failing{false};

}  // namespace

extern "C" void* oom_chunk_alloc(std::uint32_t size) {
  g_allocs.fetch_add(1);
  g_last_size.store(size);
  if (g_failing.load()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) g_outstanding.fetch_add(1);
  return block;
}

extern "C" void oom_chunk_free(void* block) {
  g_frees.fetch_add(1);
  if (block == nullptr) return;
  g_outstanding.fetch_sub(1);
  std::free(block);
}

extern "C" void oom_chunk_get_stats(oom_chunk_stats* stats) {
  stats->allocations = g_allocs.load();
  stats->frees = g_frees.load();
  stats->outstanding = g_outstanding.load();
}

namespace idmint::test {

oom_chunk_calls oom_chunk_counts() {
  return {g_allocs.load(), g_frees.load(), g_outstanding.load(), g_last_size.load()};
}

void set_oom_chunk_failing(bool failing) {
  g_failing.store(failing);
}

}  // namespace idmint::test

#include "hollin_ui/oom_chunk.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_frees{0};

// The failure switch: read on every allocation only while it is armed.
std::atomic<bool> g_failure_armed{false};
std::mutex g_failure_lock;
std::uint32_t g_successes_left = 0;
std::uint32_t g_failures_left = 0;

bool this_allocation_fails() {
  if (!g_failure_armed.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> guard(g_failure_lock);
  if (g_failures_left == 0) return false;
  if (g_successes_left != 0) {
    --g_successes_left;
    return false;
  }
  if (--g_failures_left == 0) g_failure_armed.store(false, std::memory_order_release);
  return true;
}

}  // namespace

extern "C" void* oom_chunk_alloc(std::uint32_t size) {
  if (this_allocation_fails()) return nullptr;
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

extern "C" void oom_chunk_fail_after(std::uint32_t successes, std::uint32_t failures) {
  std::lock_guard<std::mutex> guard(g_failure_lock);
  g_successes_left = successes;
  g_failures_left = failures;
  g_failure_armed.store(failures != 0, std::memory_order_release);
}

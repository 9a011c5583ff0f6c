#include "support/test_allocator.h"

#include "hollin_ui/oom_chunk.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<std::uint64_t> g_allocs{0};
std::atomic<std::uint64_t> g_frees{0};
std::atomic<std::uint64_t> g_handed_out{0};
std::atomic<std::uint64_t> g_null_frees{0};
std::atomic<std::int64_t> g_outstanding{0};
std::atomic<std::uint32_t> g_last_size{0};
std::atomic<bool> g_failing{false};

// The counted failures: read on every allocation only while armed.
std::atomic<bool> g_armed{false};
std::mutex g_arm_lock;
std::uint32_t g_successes_left = 0;
std::uint32_t g_failures_left = 0;

bool this_allocation_fails() {
  if (g_failing.load()) return true;
  if (!g_armed.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> guard(g_arm_lock);
  if (g_failures_left == 0) return false;
  if (g_successes_left != 0) {
    --g_successes_left;
    return false;
  }
  if (--g_failures_left == 0) g_armed.store(false, std::memory_order_release);
  return true;
}

}  // namespace

extern "C" void* oom_chunk_alloc(std::uint32_t size) {
  g_allocs.fetch_add(1);
  g_last_size.store(size);
  if (this_allocation_fails()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  g_handed_out.fetch_add(1);
  g_outstanding.fetch_add(1);
  return block;
}

extern "C" void oom_chunk_free(void* block) {
  g_frees.fetch_add(1);
  if (block == nullptr) {
    g_null_frees.fetch_add(1);
    return;
  }
  g_outstanding.fetch_sub(1);
  std::free(block);
}

extern "C" void oom_chunk_get_stats(oom_chunk_stats* stats) {
  if (stats == nullptr) return;
  // As the real library counts them: blocks handed out, blocks given back.
  stats->allocations = g_handed_out.load();
  stats->frees = g_frees.load() - g_null_frees.load();
  stats->outstanding = g_outstanding.load();
}

namespace idmint::test {

extern "C" oom_chunk_calls oom_chunk_counts() {
  return {g_allocs.load(), g_frees.load(), g_outstanding.load(), g_last_size.load()};
}

extern "C" void set_oom_chunk_failing(bool failing) {
  g_failing.store(failing);
}

extern "C" void fail_allocations_after(std::uint32_t successes, std::uint32_t failures) {
  std::lock_guard<std::mutex> guard(g_arm_lock);
  g_successes_left = successes;
  g_failures_left = failures;
  g_armed.store(failures != 0, std::memory_order_release);
}

}  // namespace idmint::test

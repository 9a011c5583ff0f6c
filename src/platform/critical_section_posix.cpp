// Critical sections as on Windows: the owning thread may enter again, and
// only it may leave. An entry that finds the section free costs one atomic
// exchange and no system call; a thread that finds it held sleeps on the lock
// word (a futex) until the owner leaves.
#include "platform/syscalls.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace idmint::posix {
namespace {

constexpr int free_state = 0, held = 1, held_with_waiters = 2;

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the lock word is a plain int to the futex calls");
static_assert(std::atomic<pthread_t>::is_always_lock_free, "the owner is read without a lock");

int* futex_word(CRITICAL_SECTION* section) {
  return reinterpret_cast<int*>(&section->state);
}

void take(CRITICAL_SECTION* section) {
  int seen = free_state;
  if (section->state.compare_exchange_strong(seen, held, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
    return;
  }
  // Held: mark waiters, so the leaving owner wakes one, and sleep until free.
  if (seen != held_with_waiters)
    seen = section->state.exchange(held_with_waiters, std::memory_order_acquire);
  while (seen != free_state) {
    ::syscall(SYS_futex, futex_word(section), FUTEX_WAIT_PRIVATE, held_with_waiters, nullptr,
              nullptr, 0);
    seen = section->state.exchange(held_with_waiters, std::memory_order_acquire);
  }
}

void give_back(CRITICAL_SECTION* section) {
  if (section->state.exchange(free_state, std::memory_order_release) == held_with_waiters) {
    ::syscall(SYS_futex, futex_word(section), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->state.store(free_state, std::memory_order_relaxed);
  section->owner.store(pthread_t{}, std::memory_order_relaxed);
  section->depth = 0;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  const pthread_t self = ::pthread_self();
  // Only this thread stores itself as the owner, so seeing itself there
  // means it holds the section.
  if (section->owner.load(std::memory_order_relaxed) == self) {
    ++section->depth;
    return;
  }
  take(section);
  section->owner.store(self, std::memory_order_relaxed);
  section->depth = 1;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (--section->depth != 0) return;
  section->owner.store(pthread_t{}, std::memory_order_relaxed);
  give_back(section);
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}

}  // namespace idmint::posix

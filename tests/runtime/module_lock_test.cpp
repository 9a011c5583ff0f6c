#include "runtime/module_lock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace idmint {
namespace {

struct count_case {
  LONG start;
  LONG after_increment;
  LONG after_decrement;
};

TEST(AtomicCount, ReturnsTheCountAfterTheChange) {
  const count_case cases[] = {
      {0, 1, -1},
      {-1, 0, -2},
      {41, 42, 40},
      // Interlocked arithmetic wraps around in two's complement.
      {INT32_MAX, INT32_MIN, INT32_MAX - 1},
      {INT32_MIN, INT32_MIN + 1, INT32_MAX},
  };
  for (const count_case& row : cases) {
    SCOPED_TRACE(testing::Message() << "start " << row.start);
    LONG count = row.start;
    EXPECT_EQ(atomic_increment_count(&count), row.after_increment);
    EXPECT_EQ(count, row.after_increment);
    count = row.start;
    EXPECT_EQ(atomic_decrement_count(&count), row.after_decrement);
    EXPECT_EQ(count, row.after_decrement);
  }
}

TEST(AtomicCount, NoChangeIsLostBetweenThreads) {
  LONG count = 0;
  constexpr int threads = 4;
  constexpr int rounds = 20000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&count, t] {
      for (int i = 0; i < rounds; ++i) {
        // Half the threads count up twice per round and down once.
        atomic_increment_count(&count);
        if (t % 2 == 0) {
          atomic_increment_count(&count);
          atomic_decrement_count(&count);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(count, threads * rounds);
}

TEST(ModuleLock, LockAndUnlockMoveTheProcessCount) {
  const LONG before = module_lock_count();
  lock_module();
  lock_module();
  EXPECT_EQ(module_lock_count(), before + 2);
  unlock_module();
  EXPECT_EQ(module_lock_count(), before + 1);
  unlock_module();
  EXPECT_EQ(module_lock_count(), before);
}

}  // namespace
}  // namespace idmint

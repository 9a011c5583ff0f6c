#include "platform/syscalls.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace idmint {
namespace {

std::int64_t fixed_clock(std::int64_t* now) {
  if (now != nullptr) *now = 1234;
  return 1234;
}

TEST(SyscallSeam, ReplacedEntryIsUsedAndRestoredAtScopeEnd) {
  auto original = platform::syscalls().time64;
  {
    test::scoped_syscall clock(&platform::syscall_table::time64, fixed_clock);
    std::int64_t now = 0;
    EXPECT_EQ(platform::syscalls().time64(&now), 1234);
    EXPECT_EQ(now, 1234);
  }
  EXPECT_EQ(platform::syscalls().time64, original);
}

TEST(SyscallSeam, RestoreTakesEveryEntryBackToItsDefault) {
  platform::syscalls().time64 = fixed_clock;
  platform::restore_syscalls();
  EXPECT_EQ(platform::syscalls().time64, platform::default_syscalls().time64);
}

TEST(RuntimeRandom, SameSeedGivesSameDrawsInRange) {
  auto& sys = platform::syscalls();
  sys.srand(42);
  const int a = sys.rand(), b = sys.rand();
  sys.srand(42);
  EXPECT_EQ(sys.rand(), a);
  EXPECT_EQ(sys.rand(), b);
  for (int i = 0; i < 1000; ++i) {
    const int draw = sys.rand();
    ASSERT_GE(draw, 0);
    ASSERT_LE(draw, 32767);
  }
}

// The Windows runtime library's generator: seed 1 starts 41, 18467, 6334.
TEST(RuntimeRandom, SeedOneGivesTheRuntimeLibrarySequence) {
  auto& sys = platform::syscalls();
  sys.srand(1);
  EXPECT_EQ(sys.rand(), 41);
  EXPECT_EQ(sys.rand(), 18467);
  EXPECT_EQ(sys.rand(), 6334);
}

}  // namespace
}  // namespace idmint

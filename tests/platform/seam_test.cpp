#include "platform/syscalls.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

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

// The table holds function pointers and nothing else, so its bytes are its
// entries: whatever is written over them, restoring gives back every one.
static_assert(std::is_trivially_copyable_v<platform::syscall_table>);
static_assert(sizeof(std::uintptr_t) == sizeof(&fixed_clock));
static_assert(sizeof(platform::syscall_table) % sizeof(std::uintptr_t) == 0);

TEST(SyscallSeam, RestoreTakesEveryEntryBackToItsDefault) {
  for (const int fill : {0x00, 0xA5, 0xFF}) {
    SCOPED_TRACE(testing::Message() << "every byte " << fill);
    std::memset(static_cast<void*>(&platform::syscalls()), fill, sizeof(platform::syscall_table));
    platform::restore_syscalls();
    EXPECT_EQ(std::memcmp(&platform::syscalls(), &platform::default_syscalls(),
                          sizeof(platform::syscall_table)),
              0);
  }
  // And every entry has a default to go back to.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&platform::default_syscalls());
  for (std::size_t at = 0; at < sizeof(platform::syscall_table); at += sizeof(std::uintptr_t)) {
    std::uintptr_t entry = 0;
    std::memcpy(&entry, bytes + at, sizeof entry);
    EXPECT_NE(entry, 0u) << "entry " << at / sizeof entry;
  }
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

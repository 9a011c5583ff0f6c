// The bad-pointer probe on POSIX: readable, unreadable and unmapped memory
// answered from any thread at once, and the same answers where a seccomp
// filter refuses the call the probe prefers.
#include "platform/syscalls.h"
#include "support/memory_pages.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <thread>
#include <vector>

namespace idmint {
namespace {

bool is_bad(const void* address) {
  return platform::syscalls().IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(address))) !=
         FALSE;
}

// Readable, unreadable, unmapped: the probe's answers as a bit each.
int probe_answers() {
  test::memory_pages readable;
  test::memory_pages unreadable;
  unreadable.make_unreadable();
  test::memory_pages unmapped;
  unmapped.release();
  return (is_bad(readable.address()) ? 0 : 1) | (is_bad(unreadable.address()) ? 2 : 0) |
         (is_bad(unmapped.address()) ? 4 : 0) | (is_bad(nullptr) ? 8 : 0) |
         (is_bad(reinterpret_cast<const void*>(&probe_answers)) ? 0 : 16);
}
constexpr int every_answer_right = 31;

TEST(BadPointerProbe, AnswersWithoutReading) {
  EXPECT_EQ(probe_answers(), every_answer_right);
}

TEST(BadPointerProbe, ManyThreadsAtOnce) {
  test::memory_pages pages(2);
  pages.make_unreadable(1);
  const char* readable = static_cast<const char*>(pages.address());
  const char* unreadable = readable + test::memory_pages::page_size();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        if (is_bad(readable + i) || !is_bad(unreadable + i)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A child whose filter makes process_vm_readv fail with EPERM.
TEST(BadPointerProbe, SameAnswersWhereTheKernelReadIsRefused) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof(rules) / sizeof(rules[0])), rules};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      _exit(100);
    }
    char byte = 0;
    iovec local{&byte, 1}, remote{&byte, 1};
    if (syscall(__NR_process_vm_readv, getpid(), &local, 1, &remote, 1, 0) != -1 ||
        errno != EPERM) {
      _exit(101);
    }
    _exit(probe_answers());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), every_answer_right);
}

}  // namespace
}  // namespace idmint

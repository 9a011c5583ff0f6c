#include "platform/syscalls.h"
#include "runtime/UnknownBase.h"
#include "runtime/module_lock.h"
#include "support/fatal_report_capture.h"
#include "support/leak_report.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace idmint {
namespace {

// Counts its destructions, so a test sees the whole derived object go.
int g_destroyed = 0;

template <typename Base>
class probe : public Base {
 public:
  probe() : Base(narrow_string("CProbe")) {}
  ~probe() override { ++g_destroyed; }
  DWORD add_ref() { return ++this->m_dwRef; }
  DWORD ref() const { return this->m_dwRef; }
};

template <typename Base>
class CountedBase : public testing::Test {};

using bases = testing::Types<CUnknownSingleThread, CUnknownMultiThread>;
TYPED_TEST_SUITE(CountedBase, bases);

TYPED_TEST(CountedBase, EachLiveObjectHoldsOneUnitOfTheModuleLock) {
  const LONG before = module_lock_count();
  {
    probe<TypeParam> first;
    EXPECT_EQ(first.ref(), 1u);
    EXPECT_EQ(module_lock_count(), before + 1);
    {
      probe<TypeParam> second;
      EXPECT_EQ(module_lock_count(), before + 2);
    }
    EXPECT_EQ(module_lock_count(), before + 1);
  }
  EXPECT_EQ(module_lock_count(), before);
}

TYPED_TEST(CountedBase, BalancedReferencesPassTheCheck) {
  const LONG before = module_lock_count();
  {
    probe<TypeParam> object;
    EXPECT_EQ(object.add_ref(), 2u);
    EXPECT_EQ(object.ReleaseRef(), 1u);
  }
  EXPECT_EQ(module_lock_count(), before);
}

TYPED_TEST(CountedBase, LastReleaseDestroysAndFreesTheWholeObject) {
  const LONG before = module_lock_count();
  g_destroyed = 0;
  auto* object = new probe<TypeParam>();
  object->add_ref();
  EXPECT_EQ(object->ReleaseRef(), 1u);
  EXPECT_EQ(g_destroyed, 0);
  // Leak detection of the sanitized build catches a missing free.
  EXPECT_EQ(object->ReleaseRef(), 0u);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(module_lock_count(), before);
}

LONG g_lock_before = 0;
bool module_lock_already_lowered() {
  return module_lock_count() == g_lock_before;
}

TYPED_TEST(CountedBase, LeakedReferenceIsReportedAfterTheLockIsLowered) {
  const bool single = std::is_same<TypeParam, CUnknownSingleThread>::value;
  const std::string message = single ? test::bytes_text(test::single_thread_message_gbk)
                                     : test::bytes_text(test::multi_thread_message_gbk);
  const std::string expected =
      test::leak_report(message, "CProbe@" + test::own_executable_name(), single ? 28 : 49);
  EXPECT_EXIT(
      {
        g_lock_before = module_lock_count();
        test::catch_fatal_report(expected, module_lock_already_lowered);
        probe<TypeParam> object;
        object.add_ref();
      },
      testing::ExitedWithCode(test::report_matched), "fatal report caught");
}

// Records the module lock count that each critical section call sees.
LONG g_count_at_initialize = 0;
LONG g_count_at_delete = 0;
int g_initialized = 0;
int g_deleted = 0;

void WINAPI recording_initialize(LPCRITICAL_SECTION section) {
  g_count_at_initialize = module_lock_count();
  ++g_initialized;
  platform::default_syscalls().InitializeCriticalSection(section);
}

void WINAPI recording_delete(LPCRITICAL_SECTION section) {
  g_count_at_delete = module_lock_count();
  ++g_deleted;
  platform::default_syscalls().DeleteCriticalSection(section);
}

TEST(MultiThreadBase, CriticalSectionLivesInsideTheLockUnit) {
  test::scoped_syscall initialize(&platform::syscall_table::InitializeCriticalSection,
                                  recording_initialize);
  test::scoped_syscall remove(&platform::syscall_table::DeleteCriticalSection, recording_delete);
  g_initialized = g_deleted = 0;
  const LONG before = module_lock_count();
  {
    probe<CUnknownMultiThread> object;
    EXPECT_EQ(g_initialized, 1);
    EXPECT_EQ(g_deleted, 0);
  }
  EXPECT_EQ(g_deleted, 1);
  // Initialised after the lock was taken, deleted before it is given back.
  EXPECT_EQ(g_count_at_initialize, before + 1);
  EXPECT_EQ(g_count_at_delete, before + 1);
}

}  // namespace
}  // namespace idmint

// Runs in a process whose global allocation functions are the module's hooks.
#include "support/test_allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace idmint {
namespace {

using test::oom_chunk_counts;

// Fails the library for the life of a scope; gtest's own allocations must
// not fall inside it.
class failing_library {
 public:
  failing_library() { test::set_oom_chunk_failing(true); }
  ~failing_library() { test::set_oom_chunk_failing(false); }
  failing_library(const failing_library&) = delete;
  failing_library& operator=(const failing_library&) = delete;
};

int g_constructed = 0;
struct counted_object {
  counted_object() { ++g_constructed; }
  int payload[4] = {};
};

struct alignas(64) over_aligned {
  unsigned char bytes[64];
};

// Keeps the new-expressions below from being elided as unused.
void* volatile g_sink = nullptr;

TEST(AllocationHooks, DeletingNullCallsNothing) {
  const auto before = oom_chunk_counts();
  int* none = nullptr;
  counted_object* no_object = nullptr;
  over_aligned* no_aligned = nullptr;
  delete none;
  delete[] none;
  delete no_object;
  delete[] no_object;
  delete no_aligned;
  delete[] no_aligned;
  operator delete(nullptr, std::nothrow);
  operator delete[](nullptr, std::nothrow);
  const auto after = oom_chunk_counts();
  EXPECT_EQ(after.frees, before.frees);
  EXPECT_EQ(after.allocs, before.allocs);
}

TEST(AllocationHooks, EveryFormGoesToTheLibraryAndBack) {
  struct form {
    const char* name;
    void* (*take)();
    void (*give)(void*);
  };
  const form forms[] = {
      {"new", [] { return static_cast<void*>(new counted_object); },
       [](void* p) { delete static_cast<counted_object*>(p); }},
      {"new[]", [] { return static_cast<void*>(new counted_object[3]); },
       [](void* p) { delete[] static_cast<counted_object*>(p); }},
      {"nothrow new", [] { return static_cast<void*>(new (std::nothrow) counted_object); },
       [](void* p) { delete static_cast<counted_object*>(p); }},
      {"nothrow new[]", [] { return static_cast<void*>(new (std::nothrow) int[7]); },
       [](void* p) { delete[] static_cast<int*>(p); }},
      {"aligned new", [] { return static_cast<void*>(new over_aligned); },
       [](void* p) { delete static_cast<over_aligned*>(p); }},
      {"aligned new[]", [] { return static_cast<void*>(new over_aligned[2]); },
       [](void* p) { delete[] static_cast<over_aligned*>(p); }},
      {"aligned nothrow new", [] { return static_cast<void*>(new (std::nothrow) over_aligned); },
       [](void* p) { delete static_cast<over_aligned*>(p); }},
  };
  for (const form& row : forms) {
    SCOPED_TRACE(row.name);
    const auto before = oom_chunk_counts();
    void* block = row.take();
    ASSERT_NE(block, nullptr) << "row " << row.name;
    EXPECT_EQ(oom_chunk_counts().allocs, before.allocs + 1) << "row " << row.name;
    EXPECT_EQ(oom_chunk_counts().outstanding, before.outstanding + 1) << "row " << row.name;
    row.give(block);
    EXPECT_EQ(oom_chunk_counts().frees, before.frees + 1) << "row " << row.name;
    EXPECT_EQ(oom_chunk_counts().outstanding, before.outstanding) << "row " << row.name;
  }
}

TEST(AllocationHooks, SizeReachesTheLibraryUnchanged) {
  const std::size_t sizes[] = {0, 1, 17, 4096};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    void* block = operator new(size);
    EXPECT_EQ(oom_chunk_counts().last_size, size);
    operator delete(block);
    block = operator new[](size, std::nothrow);
    EXPECT_EQ(oom_chunk_counts().last_size, size);
    operator delete[](block);
  }
}

TEST(AllocationHooks, OverAlignedBlocksAreAligned) {
  const std::size_t alignments[] = {16, 64, 256, 4096};
  for (std::size_t alignment : alignments) {
    SCOPED_TRACE(alignment);
    void* block = operator new(100, std::align_val_t(alignment));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
    // The whole requested size is usable.
    static_cast<unsigned char*>(block)[99] = 0xA5;
    operator delete(block, std::align_val_t(alignment));
  }
}

TEST(AllocationHooks, NothrowNewWithoutMemoryGivesNullAndConstructsNothing) {
  g_constructed = 0;
  counted_object* object;
  counted_object* objects;
  over_aligned* aligned;
  {
    failing_library failing;
    object = new (std::nothrow) counted_object;
    objects = new (std::nothrow) counted_object[4];
    aligned = new (std::nothrow) over_aligned;
  }
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(objects, nullptr);
  EXPECT_EQ(aligned, nullptr);
  EXPECT_EQ(g_constructed, 0);
}

TEST(AllocationHooks, ThrowingNewWithoutMemoryThrowsBadAlloc) {
  g_constructed = 0;
  bool thrown_single = false, thrown_array = false, thrown_aligned = false;
  {
    failing_library failing;
    try {
      g_sink = new counted_object;
    } catch (const std::bad_alloc&) {
      thrown_single = true;
    }
    try {
      g_sink = new counted_object[2];
    } catch (const std::bad_alloc&) {
      thrown_array = true;
    }
    try {
      g_sink = new over_aligned;
    } catch (const std::bad_alloc&) {
      thrown_aligned = true;
    }
  }
  EXPECT_TRUE(thrown_single);
  EXPECT_TRUE(thrown_array);
  EXPECT_TRUE(thrown_aligned);
  EXPECT_EQ(g_constructed, 0);
}

TEST(AllocationHooks, ContainerWithoutMemoryThrowsAndKeepsNoBlock) {
  std::vector<int> numbers{1, 2, 3};
  std::string text = "short";
  const auto before = oom_chunk_counts();
  bool vector_threw = false, string_threw = false;
  {
    failing_library failing;
    try {
      numbers.resize(1000);
    } catch (const std::bad_alloc&) {
      vector_threw = true;
    }
    try {
      text.append(1000, 'x');
    } catch (const std::bad_alloc&) {
      string_threw = true;
    }
  }
  EXPECT_TRUE(vector_threw);
  EXPECT_TRUE(string_threw);
  EXPECT_EQ(oom_chunk_counts().outstanding, before.outstanding);
  // Strong guarantee: the contents are as before.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(text, "short");
}

}  // namespace
}  // namespace idmint

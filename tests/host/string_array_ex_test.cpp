#include "host/string_array_ex.h"
#include "support/allocation_failure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace idmint {
namespace {

using test::outstanding_blocks;

module_vector<narrow_string> strings_of(std::initializer_list<const char*> texts) {
  module_vector<narrow_string> strings;
  for (const char* text : texts) strings.emplace_back(text);
  return strings;
}

TEST(StringArrayEx, CopiesOwnZeroTerminatedTexts) {
  module_vector<narrow_string> source = strings_of({"ab", ""});
  source.emplace_back("x\0y", 3);
  const std::int64_t before = outstanding_blocks();
  {
    STRING_ARRAY_EX array(source, true);
    // The items array and the two non-empty copies.
    EXPECT_EQ(outstanding_blocks(), before + 3);
    ASSERT_EQ(array.count, 3u);
    EXPECT_TRUE(array.copies);
    EXPECT_EQ(array.items[0].length, 2u);
    EXPECT_NE(array.items[0].text, source[0].data());
    EXPECT_EQ(std::memcmp(array.items[0].text, "ab", 3), 0);
    EXPECT_EQ(array.items[1].length, 0u);
    EXPECT_EQ(array.items[1].text, nullptr);
    EXPECT_EQ(array.items[2].length, 3u);
    EXPECT_EQ(std::memcmp(array.items[2].text, "x\0y", 4), 0);
  }
  EXPECT_EQ(outstanding_blocks(), before);
}

TEST(StringArrayEx, BorrowedRecordsPointIntoTheSource) {
  const module_vector<narrow_string> source = strings_of({"ab", ""});
  const std::int64_t before = outstanding_blocks();
  {
    STRING_ARRAY_EX array(source, false);
    EXPECT_EQ(outstanding_blocks(), before + 1);
    ASSERT_EQ(array.count, 2u);
    EXPECT_FALSE(array.copies);
    EXPECT_EQ(array.items[0].length, 2u);
    EXPECT_EQ(array.items[0].text, source[0].data());
    EXPECT_EQ(array.items[1].length, 0u);
    EXPECT_EQ(array.items[1].text, source[1].data());
  }
  EXPECT_EQ(outstanding_blocks(), before);
}

// The items array, then one copy per non-empty text: whichever of them finds
// no storage, construction throws std::bad_alloc and keeps no block.
TEST(StringArrayEx, RunningOutOfStorageAtAnyAllocationKeepsNothing) {
  const module_vector<narrow_string> source = strings_of({"ab", "", "cde", "f"});
  const struct {
    bool copies;
    std::uint32_t allocations;
  } rows[] = {{true, 4}, {false, 1}};
  for (const auto& row : rows) {
    for (std::uint32_t failing_at = 0; failing_at <= row.allocations; ++failing_at) {
      SCOPED_TRACE(testing::Message()
                   << "copies " << row.copies << ", allocation " << failing_at << " fails");
      const std::int64_t before = outstanding_blocks();
      bool built = false;
      {
        test::allocation_failure failing(failing_at);
        try {
          STRING_ARRAY_EX array(source, row.copies);
          built = true;
          EXPECT_EQ(array.count, 4u);
        } catch (const std::bad_alloc&) {
        }
      }
      EXPECT_EQ(built, failing_at == row.allocations);
      EXPECT_EQ(outstanding_blocks(), before);
    }
  }
}

TEST(StringArrayEx, EmptyListAllocatesNothing) {
  const module_vector<narrow_string> source;
  const bool flags[] = {true, false};
  for (bool copies : flags) {
    SCOPED_TRACE(copies);
    const std::int64_t before = outstanding_blocks();
    STRING_ARRAY_EX array(source, copies);
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(outstanding_blocks(), before);
  }
}

TEST(StringArrayEx, DeletingThroughTheVirtualDestructorGivesEverythingBack) {
  const module_vector<narrow_string> source = strings_of({"one", "two", "three"});
  const std::int64_t before = outstanding_blocks();
  STRING_ARRAY_EX* array = new STRING_ARRAY_EX(source, true);
  tagSTRING_ARRAY* plain = array;
  EXPECT_EQ(plain->count, 3u);
  delete array;
  EXPECT_EQ(outstanding_blocks(), before);
}

}  // namespace
}  // namespace idmint

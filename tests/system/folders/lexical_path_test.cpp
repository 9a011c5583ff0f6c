// "." and ".." resolved on a path's text, as Windows resolves them.
#include "system/folders/lexical_path.h"

#include "platform/system_types.h"
#include "system/folders/native_path.h"

#include <gtest/gtest.h>

namespace idmint {
namespace {

using test::native_path;

TEST(LexicalPath, DotSegmentsResolveOnTheText) {
  const struct {
    const char* path;
    const char* expected;
  } rows[] = {
      {"\\a\\b\\c", "\\a\\b\\c"},
      {"\\a\\f\\x\\..\\..\\ok", "\\a\\ok"},
      {"\\a\\.\\b\\.", "\\a\\b"},
      {"\\a\\b\\..\\", "\\a\\"},
      {"\\a\\\\b", "\\a\\b"},
      {"\\..\\..\\a", "\\a"},  // never above the root
      {"\\a\\..\\..\\..", "\\"},
      {"\\", "\\"},
      {"a\\..\\..\\b", "..\\b"},  // a relative path keeps its climbs
      {"..\\..\\a\\..", "..\\.."},
      {"a\\..", "."},
      {".\\", ".\\"},
      {"a\\b.\\..\\c", "a\\c"},
      {"...\\a", "...\\a"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(resolve_dot_segments(native_path(row.path).c_str(), platform::path_separator),
              narrow_string(native_path(row.expected).c_str()))
        << row.path;
  }
}

}  // namespace
}  // namespace idmint

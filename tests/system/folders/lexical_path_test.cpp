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

// A name loses one final period before a separator; the last name of a path
// given whole loses every final period and space, that of a folder to list
// only one period.
TEST(LexicalPath, NamesAreTrimmedAsWin32TrimsThem) {
  const struct {
    const char* path;
    const char* whole;
    const char* listed;
  } rows[] = {
      {"\\a.\\x", "\\a\\x", "\\a\\x"},
      {"\\a..\\x", "\\a.\\x", "\\a.\\x"},
      {"\\a \\x", "\\a \\x", "\\a \\x"},
      {"\\a .\\x", "\\a \\x", "\\a \\x"},
      {"\\x\\a.", "\\x\\a", "\\x\\a"},
      {"\\x\\a. .", "\\x\\a", "\\x\\a. "},
      {"\\x\\a  ", "\\x\\a", "\\x\\a  "},
      {"\\x\\a.\\", "\\x\\a\\", "\\x\\a\\"},
      {"\\x\\a \\", "\\x\\a \\", "\\x\\a \\"},
      {"\\x\\...", "\\x", "\\x\\..."},
      {"\\x\\...\\y", "\\x\\...\\y", "\\x\\...\\y"},  // never trimmed into a ".."
      {"\\x\\.. ", "\\x", "\\x\\.. "},
      {"\\x\\b.\\..", "\\x", "\\x"},
      {"a ", "a", "a "},
      {" ", ".", " "},
  };
  for (const auto& row : rows) {
    const narrow_string path(native_path(row.path).c_str());
    EXPECT_EQ(resolve_dot_segments(path, platform::path_separator, true),
              narrow_string(native_path(row.whole).c_str()))
        << row.path;
    EXPECT_EQ(resolve_dot_segments(path, platform::path_separator),
              narrow_string(native_path(row.listed).c_str()))
        << row.path;
  }
}

}  // namespace
}  // namespace idmint

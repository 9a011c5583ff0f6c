// Folder trees created, emptied and removed on the real file system, in the
// narrow and the wide form, the same tables on both platforms.
#include "support/temp_folder.h"
#include "platform/system_types.h"
#include "system/folders/native_path.h"
#include "system/folders/directory_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace idmint {
namespace {

namespace fs = std::filesystem;
constexpr char separator = platform::path_separator;

using test::native_path;

// The file system's path of UTF-8 text.
fs::path on_disk(const std::string& utf8) {
  return fs::u8path(utf8);
}

class DirectoryTree : public testing::Test {
 protected:
  test::temp_folder temp_{"idmint-tree"};
  std::string base_ = temp_.text();

  std::string at(const std::string& relative) const {
    return base_ + separator + native_path(relative);
  }

  // Entries ending in "\" are folders, the others files of a few bytes.
  void make(const std::vector<std::string>& entries) const {
    for (const std::string& entry : entries) {
      const std::string path = at(entry);
      if (entry.back() == '\\') {
        fs::create_directories(on_disk(path));
      } else {
        fs::create_directories(on_disk(path).parent_path());
        std::ofstream(on_disk(path)) << "data";
      }
    }
  }
  // The same below a folder of its own: `prefix` + each entry.
  void make(const std::string& prefix, const std::vector<std::string>& entries) const {
    std::vector<std::string> below;
    for (const std::string& entry : entries) below.push_back(prefix + entry);
    make(below);
  }
  bool exists(const std::string& relative) const { return fs::exists(on_disk(at(relative))); }
};

struct create_case {
  const char* name;
  const char* path;  // below the temporary folder
  std::vector<std::string> existing;
  bool grant_access;
  bool expected;
  std::vector<std::string> made;
};

TEST_F(DirectoryTree, CreateDirectoryPathMakesEveryFolder) {
  const create_case cases[] = {
      {"final separator", "a1\\b\\", {}, false, true, {"a1\\", "a1\\b\\"}},
      {"no final separator", "a2\\b\\c", {}, false, true, {"a2\\b\\c\\"}},
      {"already there", "a3\\b", {"a3\\b\\"}, false, true, {"a3\\b\\"}},
      {"grant on a folder that is not there", "a4\\b", {}, true, false, {"a4\\"}},
      {"grant on an existing folder", "a5\\b", {"a5\\b\\"}, true, true, {"a5\\b\\"}},
      {"a file of that name", "a6\\f", {"a6\\f"}, false, false, {"a6\\"}},
      {"below a file", "a7\\f\\g", {"a7\\f"}, false, false, {"a7\\"}},
      // "." and ".." are resolved on the text, never on what is on disk.
      {"dot-dot past a file", "a8\\f\\x\\..\\..\\ok", {"a8\\f"}, false, true, {"a8\\ok\\"}},
      {"dot segments", "a9\\.\\b\\.\\c", {}, false, true, {"a9\\b\\c\\"}},
      // Periods and spaces trimmed from names as Win32 trims them.
      {"a period after a name", "b1\\d.\\e.", {}, false, true, {"b1\\d\\e\\"}},
      {"a space after a name", "b2\\d \\e ", {}, false, false, {"b2\\d\\"}},
  };
  for (const bool wide : {false, true}) {
    for (const create_case& row : cases) {
      SCOPED_TRACE(row.name);
      const std::string prefix = wide ? "w" : "n";
      make(prefix, row.existing);
      EXPECT_EQ(create_directory_path(narrow_string(at(prefix + row.path).c_str()),
                                      row.grant_access, wide),
                row.expected)
          << "row " << row.name << (wide ? ", wide" : ", narrow");
      for (const std::string& folder : row.made) {
        EXPECT_TRUE(fs::is_directory(on_disk(at(prefix + folder))))
            << "row " << row.name << ": " << folder;
      }
    }
  }
  EXPECT_FALSE(exists("n7\\f\\g"));
}

TEST_F(DirectoryTree, WideFormTakesUtf8Names) {
  const std::string path = at("\xC3\xA9t\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x93\x81\\");
  EXPECT_TRUE(create_directory_path(narrow_string(path.c_str()), false, true));
  EXPECT_TRUE(fs::is_directory(on_disk(path)));
  make({"\xC3\xA9t\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC\\\xD0\xB4\xD0\xB0.txt"});
  EXPECT_FALSE(is_directory_empty(narrow_string(at("\xC3\xA9t\xC3\xA9").c_str()), true));
  EXPECT_TRUE(remove_directory_tree(narrow_string(at("\xC3\xA9t\xC3\xA9").c_str()), true));
  EXPECT_FALSE(exists("\xC3\xA9t\xC3\xA9"));
}

// Without any separator the folder is made in the current folder; the grant
// needs the folders above, which such a path cannot name.
TEST_F(DirectoryTree, PathWithoutSeparatorIsMadeInTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  fs::current_path(temp_.path());
  EXPECT_TRUE(create_directory_path(narrow_string("plain"), false, false));
  EXPECT_TRUE(fs::is_directory(temp_.path() / "plain"));
  EXPECT_FALSE(create_directory_path(narrow_string("plain"), true, false));
  EXPECT_FALSE(create_directory_path(narrow_string(""), false, false));
  EXPECT_FALSE(create_directory_path(narrow_string(""), true, false));
  fs::current_path(previous);
}

TEST_F(DirectoryTree, EmptyingAndRemovingGoDepthFirst) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    const std::string tree = wide ? "wide" : "narrow";
    make({tree + "\\f1", tree + "\\.hidden", tree + "\\sub\\f2", tree + "\\sub\\deeper\\f3",
          tree + "\\sub\\empty\\", tree + "\\other\\"});
    EXPECT_FALSE(is_directory_empty(narrow_string(at(tree).c_str()), wide));
    EXPECT_TRUE(delete_directory_contents(narrow_string(at(tree).c_str()), wide));
    EXPECT_TRUE(fs::is_directory(on_disk(at(tree))));
    EXPECT_TRUE(fs::is_empty(on_disk(at(tree))));
    EXPECT_TRUE(is_directory_empty(narrow_string(at(tree).c_str()), wide));

    make({tree + "\\sub\\f"});
    EXPECT_TRUE(remove_directory_tree(narrow_string(at(tree).c_str()), wide));
    EXPECT_FALSE(exists(tree));
  }
}

struct edge_case {
  const char* name;
  std::vector<std::string> tree;
  const char* path;
  bool contents_deleted;  // delete_directory_contents
  bool empty_before;      // is_directory_empty, before the deletion
  bool removed;           // remove_directory_tree, after the deletion
  bool path_left;         // the path still exists at the end
};

TEST_F(DirectoryTree, EdgeCases) {
  const edge_case cases[] = {
      {"folder that does not exist", {}, "missing", true, true, false, false},
      {"nothing but one empty folder", {"e1\\inner\\"}, "e1", true, false, true, false},
      {"empty folder", {"e2\\"}, "e2", true, true, true, false},
      {"trailing separator", {"e3\\f", "e3\\d\\g"}, "e3\\", true, false, true, false},
      {"a file, not a folder", {"e4"}, "e4", true, true, false, true},
      {"dot-dot past a file", {"e5\\f", "e5\\d\\g"}, "e5\\f\\..", true, false, true, false},
      {"a final period", {"e6\\f"}, "e6.", true, false, true, false},
  };
  for (const bool wide : {false, true}) {
    for (const edge_case& row : cases) {
      SCOPED_TRACE(row.name);
      const std::string prefix = wide ? "w" : "n";
      make(prefix, row.tree);
      const narrow_string path(at(prefix + row.path).c_str());
      const std::string where = std::string("row ") + row.name + (wide ? ", wide" : ", narrow");
      EXPECT_EQ(is_directory_empty(path, wide), row.empty_before) << where;
      EXPECT_EQ(delete_directory_contents(path, wide), row.contents_deleted) << where;
      EXPECT_EQ(remove_directory_tree(path, wide), row.removed) << where;
      EXPECT_EQ(fs::exists(on_disk(at(prefix + row.path))), row.path_left) << where;
    }
  }
}

// However many ".." a path has, it stays at its root.
TEST_F(DirectoryTree, DotDotNeverClimbsAboveTheRoot) {
  const std::size_t first = base_.find(separator);
  ASSERT_NE(first, std::string::npos);
  std::string climbs;
  for (int i = 0; i < 40; ++i) climbs += std::string(1, separator) + "..";
  const std::string path =
      base_.substr(0, first) + climbs + base_.substr(first) + separator + "top";
  EXPECT_TRUE(create_directory_path(narrow_string(path.c_str()), false, false));
  EXPECT_TRUE(fs::is_directory(on_disk(at("top"))));
  EXPECT_TRUE(remove_directory_tree(narrow_string(path.c_str()), false));
  EXPECT_FALSE(exists("top"));
}

// A file its owner may not write is read-only: it stops the emptying there,
// and the folder stays.
TEST_F(DirectoryTree, AReadOnlyFileStopsTheDeletion) {
  constexpr fs::perms write =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    const std::string tree = wide ? "ro-wide" : "ro-narrow";
    make({tree + "\\sub\\locked", tree + "\\other"});
    const fs::path locked = on_disk(at(tree + "\\sub\\locked"));
    fs::permissions(locked, write, fs::perm_options::remove);
    EXPECT_FALSE(delete_directory_contents(narrow_string(at(tree).c_str()), wide));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_FALSE(remove_directory_tree(narrow_string(at(tree).c_str()), wide));
    EXPECT_TRUE(fs::is_directory(on_disk(at(tree))));
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(remove_directory_tree(narrow_string(at(tree).c_str()), wide));
    EXPECT_FALSE(exists(tree));
  }
}

// An empty path names no folder: nothing is listed, let alone deleted.
TEST_F(DirectoryTree, EmptyPathTouchesNothing) {
  const fs::path previous = fs::current_path();
  fs::current_path(temp_.path());
  make({"kept\\f"});
  for (const bool wide : {false, true}) {
    EXPECT_TRUE(delete_directory_contents(narrow_string(""), wide));
    EXPECT_FALSE(remove_directory_tree(narrow_string(""), wide));
    EXPECT_TRUE(is_directory_empty(narrow_string(""), wide));
  }
  EXPECT_TRUE(exists("kept\\f"));
  fs::current_path(previous);
}

}  // namespace
}  // namespace idmint

// Folder trees on Windows: a link to a folder inside a tree is removed as a
// link.
#include "support/temp_folder.h"
#include "system/folders/directory_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace idmint {
namespace {

namespace fs = std::filesystem;

narrow_string module_text(const fs::path& path) {
  return narrow_string(path.string().c_str());
}

class DirectoryTreeWin32 : public testing::Test {
 protected:
  test::temp_folder temp_{"idmint-tree-win32"};
  fs::path tree_ = temp_.path() / "tree";
};

TEST_F(DirectoryTreeWin32, FolderLinkIsRemovedAsALink) {
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret") << "data";
  fs::create_directories(tree_);
  // Wine answers TRUE and makes nothing.
  if (!CreateSymbolicLinkW((tree_ / "link").c_str(), outside.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      (GetFileAttributesW((tree_ / "link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
      GetFileAttributesW((tree_ / "link").c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no folder links made here";
  }
  EXPECT_TRUE(remove_directory_tree(module_text(tree_), false));
  EXPECT_FALSE(fs::exists(tree_));
  EXPECT_TRUE(fs::exists(outside / "secret"));
}

// A tree that the test run prepared with the system's own tools, holding a
// link to a folder outside it (under Wine, a POSIX symbolic link, which Wine
// lists as a folder reparse point). The link must not be followed; Wine
// cannot remove it (RemoveDirectory answers ERROR_DIR_NOT_EMPTY for it,
// where Windows removes the link), so only what lies outside is checked.
TEST(DirectoryTreeWin32Prepared, FolderLinkIsNeverFollowed) {
  const char* prepared = std::getenv("IDMINT_LINK_TREE");
  if (prepared == nullptr || *prepared == '\0') GTEST_SKIP() << "no prepared tree";
  std::string folder = prepared;
  if (folder.front() == '/') folder = "Z:" + folder;
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  const fs::path secret = fs::path(folder) / "outside" / "secret";
  ASSERT_TRUE(fs::exists(secret)) << secret;
  for (const bool wide : {false, true}) {
    remove_directory_tree(narrow_string((folder + "\\tree").c_str()), wide);
    EXPECT_TRUE(fs::exists(secret)) << (wide ? "wide" : "narrow");
  }
  EXPECT_FALSE(fs::exists(fs::path(folder) / "tree" / "file"));
}

}  // namespace
}  // namespace idmint

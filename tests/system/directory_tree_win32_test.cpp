// Folder trees on Windows: a read-only file stops a deletion, and a link to
// a folder inside a tree is removed as a link.
#include "identity/temp_folder.h"
#include "util/system/directory_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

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

TEST_F(DirectoryTreeWin32, ReadOnlyFileStopsTheDeletion) {
  fs::create_directories(tree_ / "sub");
  const fs::path kept = tree_ / "sub" / "kept";
  std::ofstream(kept) << "data";
  ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    EXPECT_FALSE(delete_directory_contents(module_text(tree_), wide));
    EXPECT_FALSE(remove_directory_tree(module_text(tree_), wide));
    EXPECT_TRUE(fs::exists(kept));
  }
  ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(remove_directory_tree(module_text(tree_), false));
  EXPECT_FALSE(fs::exists(tree_));
}

TEST_F(DirectoryTreeWin32, FolderLinkIsRemovedAsALink) {
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret") << "data";
  fs::create_directories(tree_);
  if (!CreateSymbolicLinkW((tree_ / "link").c_str(), outside.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    GTEST_SKIP() << "no folder links here (error " << GetLastError() << ")";
  }
  EXPECT_TRUE(remove_directory_tree(module_text(tree_), false));
  EXPECT_FALSE(fs::exists(tree_));
  EXPECT_TRUE(fs::exists(outside / "secret"));
}

}  // namespace
}  // namespace idmint

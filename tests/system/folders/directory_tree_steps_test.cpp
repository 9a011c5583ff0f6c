// The creation steps of create_directory_path, on a fake file system in the
// seam: which folders are asked for, in which order, and how each answer
// decides the result.
#include "platform/syscalls.h"
#include "support/syscall_override.h"
#include "system/folders/native_path.h"
#include "system/folders/directory_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace idmint {
namespace {

using test::native_path;

struct fake_disk {
  std::set<std::string> folders;
  std::set<std::string> files;
  std::set<std::string> denied;
  std::vector<std::string> asked;
  DWORD last_error = 0;
};
fake_disk g_disk;

BOOL WINAPI fake_create(LPCSTR path, LPSECURITY_ATTRIBUTES attributes) {
  g_disk.asked.push_back(path);
  if (attributes != nullptr) ADD_FAILURE() << "creation with security attributes";
  if (g_disk.denied.count(path) != 0) {
    g_disk.last_error = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  if (g_disk.folders.count(path) != 0 || g_disk.files.count(path) != 0) {
    g_disk.last_error = ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  g_disk.folders.insert(path);
  return TRUE;
}

DWORD WINAPI fake_attributes(LPCSTR path) {
  if (g_disk.folders.count(path) != 0) return FILE_ATTRIBUTE_DIRECTORY;
  if (g_disk.files.count(path) != 0) return FILE_ATTRIBUTE_NORMAL;
  return INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI fake_last_error() {
  return g_disk.last_error;
}

struct steps_case {
  const char* name;
  const char* path;
  std::vector<std::string> folders, files, denied;
  std::vector<std::string> expected_asked;
  bool expected;
};

TEST(CreateDirectoryPathSteps, CreatesFromTheTopAndTheFinalStepDecides) {
  test::scoped_syscall create(&platform::syscall_table::CreateDirectoryA, fake_create);
  test::scoped_syscall attributes(&platform::syscall_table::GetFileAttributesA, fake_attributes);
  test::scoped_syscall error(&platform::syscall_table::GetLastError, fake_last_error);
  const steps_case cases[] = {
      {"final separator: the loop makes every folder",
       "C:\\a\\b\\",
       {},
       {},
       {},
       {"C:\\a", "C:\\a\\b", "C:\\a\\b\\"},
       true},
      {"no final separator: the final step makes the last",
       "C:\\a\\b",
       {},
       {},
       {},
       {"C:\\a", "C:\\a\\b"},
       true},
      {"existing folders count as made",
       "C:\\a\\b",
       {"C:\\a", "C:\\a\\b"},
       {},
       {},
       {"C:\\a", "C:\\a\\b"},
       true},
      {"a loop failure stops the loop; the final creation still decides",
       "C:\\a\\b\\c",
       {},
       {},
       {"C:\\a"},
       {"C:\\a", "C:\\a\\b\\c"},
       true},
      {"the final creation fails", "C:\\a\\b", {}, {}, {"C:\\a\\b"}, {"C:\\a", "C:\\a\\b"}, false},
      {"no separator: only the final step", "abc", {}, {}, {}, {"abc"}, true},
      {"a file of that name is no folder",
       "C:\\a\\f",
       {},
       {"C:\\a\\f"},
       {},
       {"C:\\a", "C:\\a\\f"},
       false},
      {"empty path", "", {}, {}, {""}, {""}, false},
  };
  for (const steps_case& row : cases) {
    SCOPED_TRACE(row.name);
    g_disk = fake_disk();
    for (const std::string& p : row.folders) g_disk.folders.insert(native_path(p));
    for (const std::string& p : row.files) g_disk.files.insert(native_path(p));
    for (const std::string& p : row.denied) g_disk.denied.insert(native_path(p));
    std::vector<std::string> expected_asked;
    for (const std::string& p : row.expected_asked) expected_asked.push_back(native_path(p));
    EXPECT_EQ(create_directory_path(narrow_string(native_path(row.path).c_str()), false, false),
              row.expected)
        << "row " << row.name;
    EXPECT_EQ(g_disk.asked, expected_asked) << "row " << row.name;
  }
}

// With the grant, nothing is created at the end: the grant on the whole path
// decides, and it fails on a folder that does not exist.
TEST(CreateDirectoryPathSteps, GrantCreatesOnlyTheFoldersAbove) {
  test::scoped_syscall create(&platform::syscall_table::CreateDirectoryA, fake_create);
  test::scoped_syscall error(&platform::syscall_table::GetLastError, fake_last_error);
  g_disk = fake_disk();
  const std::string path = native_path("idmint-no-such-drive:\\a\\b");
  EXPECT_FALSE(create_directory_path(narrow_string(path.c_str()), true, false));
  EXPECT_EQ(g_disk.asked, std::vector<std::string>{native_path("idmint-no-such-drive:\\a")});

  g_disk = fake_disk();
  EXPECT_FALSE(create_directory_path(narrow_string("abc"), true, false));
  EXPECT_TRUE(g_disk.asked.empty());
}

}  // namespace
}  // namespace idmint

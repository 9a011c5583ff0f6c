// How the POSIX profile writer replaces its file.
#include "identity/file_bytes.h"
#include "identity/temp_folder.h"
#include "platform/syscalls.h"
#include "support/syscall_override.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace idmint {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

ino_t inode_of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

int failing_rename(const char*, const char*) {
  return EIO;
}

TEST(ProfileWriter, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "; kept\n[s]\nk=old\n");
  const ino_t before = inode_of(file);
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("s", "k", "new", file.c_str()));
  EXPECT_EQ(test::file_bytes(file), "; kept\n[s]\nk=new\n");
  EXPECT_NE(inode_of(file), before) << "rewritten in place, not replaced";
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"test.ini"});
}

TEST(ProfileWriter, SameValueAgainLeavesTheFileAlone) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[s]\nk = v\n");
  const ino_t before = inode_of(file);
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("S", "K", "v", file.c_str()));
  EXPECT_EQ(inode_of(file), before);
  EXPECT_EQ(test::file_bytes(file), "[s]\nk = v\n");
}

TEST(ProfileWriter, FailedRenameKeepsTheOldFileAndRemovesTheTemporaryOne) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[s]\nk=old\n");
  test::scoped_syscall rename(&platform::syscall_table::replace_file, failing_rename);
  EXPECT_FALSE(platform::syscalls().WritePrivateProfileStringA("s", "k", "new", file.c_str()));
  EXPECT_EQ(test::file_bytes(file), "[s]\nk=old\n");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"test.ini"});
}

TEST(ProfileWriter, RefusesWhatWouldNotReadBackAndWhatItDoesNotSupport) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[s]\nk=old\n");
  auto& sys = platform::syscalls();
  EXPECT_FALSE(sys.WritePrivateProfileStringA("s", "k", "a\nb=c", file.c_str()));
  EXPECT_FALSE(sys.WritePrivateProfileStringA("s", "k", nullptr, file.c_str()));
  EXPECT_FALSE(sys.WritePrivateProfileStringA("s", nullptr, "v", file.c_str()));
  EXPECT_FALSE(sys.WritePrivateProfileStringA("s", "k", "v", folder.text().c_str()));
  EXPECT_EQ(test::file_bytes(file), "[s]\nk=old\n");
}

TEST(ProfileWriter, NewFileIsReadableByEveryone) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("s", "k", "v", file.c_str()));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace idmint

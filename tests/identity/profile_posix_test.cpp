// How the POSIX profile writer replaces its file.
#include "support/allocation_failure.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"
#include "support/deadline.h"
#include "support/syscall_override.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

int failing_rename(int, const char*, const char*) {
  return EIO;
}

// The writer killed at the last step, with its temporary file complete.
int killed_at_rename(int, const char*, const char*) {
  ::raise(SIGKILL);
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

TEST(ProfileWriter, AWriterKilledBeforeTheRenameLeavesTheOldFileAndNoLastingTemporary) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[s]\nk=old\n");
  const pid_t child = ::fork();
  if (child == 0) {
    platform::syscalls().replace_file = killed_at_rename;
    platform::syscalls().WritePrivateProfileStringA("s", "k", "new", file.c_str());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(test::file_bytes(file), "[s]\nk=old\n");
  ASSERT_EQ(names_in(folder.path()).size(), 2u) << "the killed writer's temporary";

  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("s", "j", "2", file.c_str()));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"test.ini"});
  EXPECT_EQ(test::file_bytes(file), "[s]\nk=old\nj=2\n");
}

TEST(ProfileWriter, ATemporaryStillLockedByItsWriterIsLeftAlone) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  const std::string live = file + ".Ab3dE9";
  const std::string other = file + ".notours";
  test::write_bytes(live, "[s]\nk=1\n");
  test::write_bytes(other, "x");
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("s", "k", "v", file.c_str()));
  EXPECT_TRUE(std::filesystem::exists(live));
  ::close(held);
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("s", "k", "w", file.c_str()));
  EXPECT_FALSE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(other)) << "not of our naming";
}

// Another writer's clean-up removes only temporaries no writer holds: each
// writer holds its own locked from its making to its rename.
int g_locked_at_rename = -1;
int rename_while_probing_the_lock(int folder, const char* from, const char* to) {
  const int probe = ::openat(folder, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  g_locked_at_rename = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0 ? 1 : 0;
  if (probe >= 0) ::close(probe);
  return ::renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

TEST(ProfileWriter, ItsTemporaryIsLockedWhileItExists) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[s]\nk=old\n");  // so that the new file goes through a name of its own
  test::scoped_syscall rename(&platform::syscall_table::replace_file,
                              rename_while_probing_the_lock);
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("s", "k", "v", file.c_str()));
  EXPECT_EQ(g_locked_at_rename, 1);
  EXPECT_EQ(test::file_bytes(file), "[s]\nk=v\n");
}

TEST(ProfileWriter, ALastLineEndingInALoneCrKeepsItsValue) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[setupparams]\nother=1\r");
  ASSERT_TRUE(platform::syscalls().WritePrivateProfileStringA("setupparams", "productid", "Q7X",
                                                              file.c_str()));
  char buffer[64] = {};
  EXPECT_EQ(platform::syscalls().GetPrivateProfileStringA("setupparams", "other", "", buffer,
                                                          sizeof buffer, file.c_str()),
            1u);
  EXPECT_STREQ(buffer, "1");
  EXPECT_EQ(test::file_bytes(file), "[setupparams]\nother=1\rproductid=Q7X\n");
}

TEST(ProfileWriter, ValuesAreStoredAsGiven) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  ASSERT_TRUE(
      platform::syscalls().WritePrivateProfileStringA(" s ", " k ", " \"v\" ", file.c_str()));
  EXPECT_EQ(test::file_bytes(file), "[s]\nk= \"v\" \n");
}

TEST(ProfileReader, AFileAboveSixtyFourMebibytesReadsAsMissingAndIsNotRewritten) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  test::write_bytes(file, "[s]\nk=found\n");
  // Sparse: the size counts, not the blocks.
  std::filesystem::resize_file(file, (64u << 20) + 1);
  char buffer[16] = {};
  platform::syscalls().GetPrivateProfileStringA("s", "k", "none", buffer, sizeof buffer,
                                                file.c_str());
  EXPECT_STREQ(buffer, "none");
  EXPECT_FALSE(platform::syscalls().WritePrivateProfileStringA("s", "k", "v", file.c_str()));
  EXPECT_EQ(std::filesystem::file_size(file), (64u << 20) + 1);
}

// Files longer than the reader's block (64 KiB): an entry or a header on a
// line cut by a block's end, an entry only after it or after a line longer
// than a block, and one in a later section of the same name, which never
// counts.
TEST(ProfileReader, EntriesAroundTheFirstBlockOfALongFileReadAsInTheWholeFile) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  const auto read = [&file] {
    char buffer[64] = {};
    platform::syscalls().GetPrivateProfileStringA("s", "k", "none", buffer, sizeof buffer,
                                                  file.c_str());
    return std::string(buffer);
  };
  const auto padding = [](std::size_t bytes) {
    std::string lines;
    while (lines.size() + 9 <= bytes) lines += "pad=xxxx\n";
    return lines + std::string(bytes - lines.size(), ';');
  };
  constexpr std::size_t block = 64u << 10;
  const std::string value = "a value of thirty-two characters";
  for (std::size_t before = block - 40; before <= block + 4; ++before) {
    // The entry's line starts `before` bytes into the file.
    const std::string head = "[s]\n" + padding(before - 4 - 1) + "\n";
    test::write_bytes(file, head + "k=" + value + "\n" + padding(block));
    ASSERT_EQ(read(), value) << "entry at " << before;
  }
  test::write_bytes(file, "[s]\n" + padding(2 * block) + "\nk=later\n");
  EXPECT_EQ(read(), "later");
  test::write_bytes(file, "[s]\nother=1\n" + padding(2 * block) + "\n[s]\nk=second\n");
  EXPECT_EQ(read(), "none");
  // The header cut by a block's end, with each kind of line end there.
  for (std::size_t before = block - 8; before <= block + 2; ++before) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
      const std::string head = "[t]\nk=wrong\n" + padding(before - 12 - end.size()) + end;
      test::write_bytes(file, head + "[s]" + end + "k=" + value + end + padding(block));
      ASSERT_EQ(read(), value) << "header at " << before << ", line end " << end.size();
    }
  }
  // A line longer than a block before the entry.
  test::write_bytes(file, "[s]\n;" + std::string(2 * block, 'x') + "\nk=after a long line\n");
  EXPECT_EQ(read(), "after a long line");
}

// A long file's entry still reads with the allocator failing, in blocks of
// the reader's own buffer: read as missing, the product code would be drawn
// again and replace the stored one.
TEST(ProfileReader, ALongFileReadsWithoutStorage) {
  test::temp_folder folder;
  const std::string file = (folder.path() / "test.ini").string();
  std::string text = "[other]\n";
  while (text.size() < (200u << 10)) text += "pad=xxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
  test::write_bytes(file, text + "[setupparams]\nproductid=K3X\n");
  char buffer[16] = {};
  {
    test::allocation_failure failing(0, 1000);
    platform::syscalls().GetPrivateProfileStringA("setupparams", "productid", "", buffer,
                                                  sizeof buffer, file.c_str());
  }
  EXPECT_STREQ(buffer, "K3X");
}

TEST(ProfileReader, WhatIsNoRegularFileOfOneNameReadsAsMissing) {
  const test::deadline limit(20);
  test::temp_folder folder;
  const std::string real = (folder.path() / "real.ini").string();
  test::write_bytes(real, "[s]\nk=found\n");
  const std::string link = (folder.path() / "link.ini").string();
  std::filesystem::create_symlink(real, link);
  const std::string fifo = (folder.path() / "fifo.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string second_name = (folder.path() / "second.ini").string();
  test::write_bytes(second_name, "[s]\nk=found\n");
  std::filesystem::create_hard_link(second_name, folder.path() / "third.ini");
  const std::string through_link = (folder.path() / "dir").string();
  std::filesystem::create_directory(through_link);
  test::write_bytes(through_link + "/in.ini", "[s]\nk=found\n");
  // The test's folder belongs to root and only root writes it: a link there
  // is one the walk trusts, but never as the file itself.
  std::filesystem::create_directory_symlink(through_link, folder.path() / "dirlink");
  struct row {
    std::string path;
    const char* value;
  };
  const row rows[] = {
      {real, "found"},         {link, "none"},
      {fifo, "none"},          {second_name, "none"},
      {folder.text(), "none"}, {(folder.path() / "dirlink" / "in.ini").string(), "found"},
  };
  for (const auto& r : rows) {
    char buffer[64] = {};
    platform::syscalls().GetPrivateProfileStringA("s", "k", "none", buffer, sizeof buffer,
                                                  r.path.c_str());
    EXPECT_STREQ(buffer, r.value) << r.path;
  }
}

}  // namespace
}  // namespace idmint

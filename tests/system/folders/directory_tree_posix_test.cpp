// Folder trees on POSIX: links are removed as links and never followed, a
// folder the caller may not write stops a deletion (as another account when
// the tests run as root, who ignores modes), and each failing call of the
// walk stops it without leaking a descriptor.
#include "support/deadline.h"
#include "support/second_identity_posix.h"
#include "support/temp_folder.h"
#include "platform/syscalls.h"
#include "support/syscall_override.h"
#include "system/folders/directory_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace idmint {
namespace {

namespace fs = std::filesystem;

constexpr uid_t other_account = 65534;  // nobody

narrow_string module_text(const fs::path& path) {
  return narrow_string(path.string().c_str());
}

void write_file(const fs::path& path) {
  std::ofstream(path) << "data";
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Runs `operation` as an account that the modes bind: this process when it
// is not root, else a child that drops to nobody. 1 for true, 0 for false,
// -1 when the child could not be run.
int as_bound_account(const std::function<bool()>& operation) {
  if (geteuid() != 0) return operation() ? 1 : 0;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(other_account, other_account, other_account) != 0 ||
        setresuid(other_account, other_account, other_account) != 0) {
      _exit(3);
    }
    _exit(operation() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  return code <= 1 ? code : -1;
}

void give_to_bound_account(const fs::path& tree) {
  if (geteuid() != 0) return;
  ASSERT_EQ(chown(tree.c_str(), other_account, other_account), 0);
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    ASSERT_EQ(lchown(entry.path().c_str(), other_account, other_account), 0) << entry.path();
  }
}

class DirectoryTreePosix : public testing::Test {
 protected:
  test::temp_folder temp_{"idmint-tree-posix"};
  // The tree's own folder, so the account that removes the tree may write there.
  fs::path home_ = temp_.path() / "home";
  fs::path tree_ = home_ / "tree";
  fs::path outside_ = temp_.path() / "outside";

  void SetUp() override {
    fs::create_directories(outside_ / "inner");
    write_file(outside_ / "secret");
    write_file(outside_ / "inner" / "secret");
    fs::create_directories(tree_ / "sub");
    write_file(tree_ / "file");
  }
  bool outside_intact() const {
    return fs::exists(outside_ / "secret") && fs::exists(outside_ / "inner" / "secret");
  }
};

TEST_F(DirectoryTreePosix, LinksInsideTheTreeAreRemovedAsLinks) {
  fs::create_directory_symlink(outside_, tree_ / "folder_link");
  fs::create_directory_symlink(outside_ / "inner", tree_ / "sub" / "inner_link");
  fs::create_symlink(outside_ / "secret", tree_ / "file_link");
  fs::create_symlink(temp_.path() / "nowhere", tree_ / "dangling");
  ASSERT_EQ(mkfifo((tree_ / "sub" / "pipe").c_str(), 0600), 0);

  EXPECT_FALSE(is_directory_empty(module_text(tree_), false));
  EXPECT_TRUE(delete_directory_contents(module_text(tree_), false));
  EXPECT_TRUE(fs::is_empty(tree_));
  EXPECT_TRUE(outside_intact());
  EXPECT_TRUE(remove_directory_tree(module_text(tree_), true));
  EXPECT_FALSE(fs::exists(tree_));
}

// The path itself, when it is a link, is not followed either, with or
// without a trailing separator (which would make the kernel follow it).
TEST_F(DirectoryTreePosix, PathThatIsALinkIsNotFollowed) {
  const fs::path link = temp_.path() / "link";
  fs::create_directory_symlink(outside_, link);
  for (const std::string& text : {link.string(), link.string() + "/", link.string() + "//"}) {
    SCOPED_TRACE(text);
    for (const bool wide : {false, true}) {
      EXPECT_TRUE(delete_directory_contents(narrow_string(text.c_str()), wide));
      EXPECT_FALSE(remove_directory_tree(narrow_string(text.c_str()), wide));
      EXPECT_TRUE(is_directory_empty(narrow_string(text.c_str()), wide));
    }
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(outside_intact());
}

// A folder swapped for a link after its entry was seen: the walk stops there.
int g_swap_calls = 0;
int stat_sees_a_folder(int folder, const char* name, struct stat* info, int flags) {
  const int result = ::fstatat(folder, name, info, flags);
  if (result == 0 && std::strcmp(name, "swapped") == 0) {
    ++g_swap_calls;
    info->st_mode = S_IFDIR | 0755;
  }
  return result;
}

TEST_F(DirectoryTreePosix, FolderSwappedForALinkStopsTheWalk) {
  fs::create_directory_symlink(outside_, tree_ / "swapped");
  test::scoped_syscall stat(&platform::syscall_table::fstatat, stat_sees_a_folder);
  const std::size_t descriptors = open_descriptors();
  EXPECT_FALSE(remove_directory_tree(module_text(tree_), false));
  EXPECT_EQ(g_swap_calls, 1);
  EXPECT_TRUE(outside_intact());
  EXPECT_TRUE(fs::is_symlink(tree_ / "swapped"));
  EXPECT_EQ(open_descriptors(), descriptors);
}

TEST_F(DirectoryTreePosix, FolderTheCallerMayNotWriteStopsTheDeletion) {
  fs::create_directories(tree_ / "locked");
  write_file(tree_ / "locked" / "kept");
  give_to_bound_account(home_);
  ASSERT_EQ(chmod((tree_ / "locked").c_str(), 0555), 0);

  EXPECT_EQ(as_bound_account([&] { return delete_directory_contents(module_text(tree_), false); }),
            0);
  EXPECT_EQ(as_bound_account([&] { return remove_directory_tree(module_text(tree_), true); }), 0);
  EXPECT_TRUE(fs::exists(tree_ / "locked" / "kept"));
  EXPECT_TRUE(fs::is_directory(tree_));

  ASSERT_EQ(chmod((tree_ / "locked").c_str(), 0755), 0);
  EXPECT_EQ(as_bound_account([&] { return remove_directory_tree(module_text(tree_), false); }), 1);
  EXPECT_FALSE(fs::exists(tree_));
}

// Each call of the walk failing once: the operation answers false, stops,
// and closes every folder it opened.
int g_failing_unlink = 0;
int failing_unlink(int folder, const char* name, int flags) {
  if (--g_failing_unlink == 0) {
    errno = EBUSY;
    return -1;
  }
  return ::unlinkat(folder, name, flags);
}
int failing_stat(int, const char*, struct stat*, int) {
  errno = EACCES;
  return -1;
}
dirent* failing_read(DIR*) {
  errno = EIO;
  return nullptr;
}

TEST_F(DirectoryTreePosix, FailingCallsStopTheWalkAndCloseEveryFolder) {
  const std::size_t descriptors = open_descriptors();
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    fs::create_directories(tree_ / "sub" / "deeper");
    write_file(tree_ / "sub" / "deeper" / "f");
    {
      g_failing_unlink = nth;
      test::scoped_syscall unlink(&platform::syscall_table::unlinkat, failing_unlink);
      EXPECT_FALSE(remove_directory_tree(module_text(tree_), false)) << "unlink " << nth;
    }
    EXPECT_TRUE(fs::exists(tree_));
    EXPECT_EQ(open_descriptors(), descriptors);
  }
  {
    test::scoped_syscall stat(&platform::syscall_table::fstatat, failing_stat);
    EXPECT_FALSE(delete_directory_contents(module_text(tree_), false));
  }
  {
    // A listing that ends at once leaves the folder, which is not empty.
    test::scoped_syscall read(&platform::syscall_table::readdir, failing_read);
    EXPECT_TRUE(delete_directory_contents(module_text(tree_), false));
    EXPECT_TRUE(is_directory_empty(module_text(tree_), false));
    EXPECT_FALSE(remove_directory_tree(module_text(tree_), false));
  }
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_TRUE(remove_directory_tree(module_text(tree_), false));
}

// A folder the other account can write (the users group's, not sticky, as
// the data folder is) where it swapped a folder of the module's for a link
// to a folder of root's: no call of root's goes through that link, with or
// without dot segments. A link that only root can have made is followed as
// before.
TEST_F(DirectoryTreePosix, ALinkAnotherAccountCanHaveMadeStopsTheCall) {
  if (!test::can_switch_account()) GTEST_SKIP() << "needs root and setpriv";
  const test::deadline limit(30);
  const fs::path data = temp_.path() / "data";
  fs::create_directory(data);
  ASSERT_EQ(chown(data.c_str(), 0, 100), 0);
  ASSERT_EQ(chmod(data.c_str(), 0775), 0);
  const fs::path victim = temp_.path() / "victim";
  fs::create_directories(victim / "cache" / "inner");
  write_file(victim / "cache" / "file");
  write_file(victim / "cache" / "inner" / "file");
  const test::child_result planted =
      test::run_as_other_account({"ln", "-s", victim.string(), (data / "QuorlanVideo").string()});
  ASSERT_TRUE(planted.finished && planted.status == 0);

  const fs::path through = data / "QuorlanVideo";
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    EXPECT_FALSE(remove_directory_tree(module_text(through / "cache"), wide));
    EXPECT_FALSE(delete_directory_contents(module_text(through / "cache"), wide));
    EXPECT_FALSE(delete_directory_contents(module_text(through / "cache" / "inner"), wide));
    // Dot segments resolve on the text: to the cache through the link, and
    // to the link itself, which is not followed.
    const narrow_string dot = module_text(through / "cache") + "/.";
    EXPECT_FALSE(delete_directory_contents(dot, wide));
    EXPECT_FALSE(remove_directory_tree(dot, wide));
    EXPECT_FALSE(remove_directory_tree(module_text(through / "cache") + "/..", wide));
  }
  EXPECT_TRUE(fs::exists(victim / "cache" / "file"));
  EXPECT_TRUE(fs::exists(victim / "cache" / "inner" / "file"));

  const fs::path own = temp_.path() / "own_link";
  fs::create_directory_symlink(victim, own);
  EXPECT_TRUE(delete_directory_contents(module_text(own / "cache"), false));
  EXPECT_TRUE(fs::is_empty(victim / "cache"));
}

// A chain of folders, made and removed below the start without a path.
void make_chain(const fs::path& top, int depth) {
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < depth && folder >= 0; ++level) {
    const int below = mkdirat(folder, "d", 0700) == 0
                          ? openat(folder, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                          : -1;
    close(folder);
    folder = below;
  }
  ASSERT_GE(folder, 0);
  write_file(fs::path("/proc/self/fd") / std::to_string(folder) / "leaf");
  close(folder);
}

// Depth costs neither stack nor descriptors: a tree deeper than the walk
// goes is reported as not removed, and the process goes on.
TEST_F(DirectoryTreePosix, ATreeTooDeepIsNotRemovedAndNothingOverflows) {
  const struct {
    int depth;
    bool removed;
  } rows[] = {{100, true}, {30000, false}};
  const std::size_t descriptors = open_descriptors();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.depth);
    const fs::path top = temp_.path() / ("deep" + std::to_string(row.depth));
    fs::create_directory(top);
    make_chain(top, row.depth);
    EXPECT_EQ(remove_directory_tree(module_text(top), false), row.removed);
    EXPECT_EQ(delete_directory_contents(module_text(top), false), row.removed);
    EXPECT_EQ(fs::exists(top), !row.removed);
    EXPECT_EQ(open_descriptors(), descriptors);
    const std::string clean = "rm -rf '" + top.string() + "'";
    ASSERT_EQ(std::system(clean.c_str()), 0);
  }
}

// A granted folder carries the users group's entry in both of its lists.
TEST_F(DirectoryTreePosix, GrantOpensTheFolderToTheUsersGroup) {
  const fs::path folder = tree_ / "granted";
  fs::create_directories(folder);
  ASSERT_TRUE(create_directory_path(module_text(folder), true, false));
  const std::string listing = [&] {
    const std::string command = "getfacl -cp '" + folder.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    return out;
  }();
  EXPECT_NE(listing.find("\ngroup:users:rwx"), std::string::npos) << listing;
  EXPECT_NE(listing.find("default:group:users:rwx"), std::string::npos) << listing;
}

}  // namespace
}  // namespace idmint

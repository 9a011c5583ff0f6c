// The SQLite stores behind the registry on POSIX: where they live, what they
// keep, and the faults of a store that is locked, read-only, damaged or
// shared by several processes. Other processes run registry_store_helper.
#include "system/registry/registry.h"
#include "system/registry/registry_store_posix.h"

#include "support/temp_folder.h"
#include "platform/syscalls.h"
#include "support/deadline.h"
#include "system/registry/registry_store_helper_process_posix.h"
#include "system/registry/registry_test_key.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace idmint {
namespace {

using test::helper_process;
using test::run_helper;
using test::status_line;

std::string store_path(posix::registry_store_kind kind) {
  narrow_string path;
  EXPECT_EQ(posix::registry_store_path(kind, path), ERROR_SUCCESS);
  return path.c_str();
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_text(const narrow_string& path) {
  narrow_string text;
  if (!registry_read_string(path, text)) return "<unreadable>";
  return text.c_str();
}

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registry_write_string(key_.user("Values\\Kept"), "user value"));
    ASSERT_TRUE(registry_write_string(key_.machine("Values\\Kept"), "machine value"));
    user_file_ = store_path(posix::registry_store_kind::user);
    machine_file_ = store_path(posix::registry_store_kind::machine);
  }

  void expect_values_kept() {
    EXPECT_EQ(read_text(key_.user("Values\\Kept")), "user value");
    EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "machine value");
  }

  test::registry_test_key key_;
  std::string user_file_;
  std::string machine_file_;
  test::deadline limit_{60};
};

// Whatever the process's umask: other accounts read the machine store's
// published copy and nothing else, neither of the writer's working store nor
// of the user's store; no journal lies beside the copy.
TEST(RegistryStoreRights, StoresAreCreatedWithTheirOwnersRights) {
  test::registry_test_key key;
  const mode_t saved_mask = ::umask(077);
  const bool written = registry_write_string(key.user("Value"), "user") &&
                       registry_write_string(key.machine("Value"), "machine");
  ::umask(saved_mask);
  ASSERT_TRUE(written);
  const std::string user_file = store_path(posix::registry_store_kind::user);
  const std::string machine_file = store_path(posix::registry_store_kind::machine);
  const std::string working =
      posix::registry_working_store(narrow_string(machine_file.c_str())).c_str();
  const auto folder_of = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
  const struct {
    std::string path;
    mode_t mode;  // 0: not there
  } rows[] = {
      {user_file, 0600},          {user_file + "-wal", 0600},
      {user_file + "-shm", 0600}, {folder_of(user_file), 0700},
      {machine_file, 0644},       {machine_file + "-wal", 0},
      {machine_file + "-shm", 0}, {folder_of(machine_file), 0755},
      {folder_of(working), 0700}, {working, 0600},
      {working + "-wal", 0600},
  };
  for (const auto& row : rows) {
    struct stat info;
    if (row.mode == 0) {
      EXPECT_NE(::lstat(row.path.c_str(), &info), 0) << row.path;
      continue;
    }
    ASSERT_EQ(::lstat(row.path.c_str(), &info), 0) << row.path;
    EXPECT_EQ(info.st_mode & 07777, row.mode) << row.path;
  }
}

TEST_F(RegistryStore, EveryRootButTheUsersSharesTheMachineStore) {
  for (const char* root :
       {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_USERS", "HKEY_DYN_DATA"}) {
    const narrow_string path = narrow_string(root) + "\\" + key_.sub_key() + "\\Values\\Kept";
    EXPECT_EQ(read_text(path), "<unreadable>") << root;
    ASSERT_TRUE(registry_write_string(path, root)) << root;
    EXPECT_EQ(read_text(path), root);
  }
  // Moving the user store away leaves the machine store's values in place.
  ::setenv("IDMINT_USER_REGISTRY", (machine_file_ + ".elsewhere").c_str(), 1);
  EXPECT_EQ(read_text(key_.user("Values\\Kept")), "<unreadable>");
  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "machine value");
  ::setenv("IDMINT_USER_REGISTRY", user_file_.c_str(), 1);
}

// Text is kept in UTF-16 as on Windows, names keep the case they were first
// written with, and every name and datum reaches SQLite as a parameter.
TEST_F(RegistryStore, KeepsTypesBytesAndTheCaseOfNames) {
  const narrow_string quote = key_.user("It's\\\"; DROP TABLE registry_value; --");
  ASSERT_TRUE(registry_write_string(quote, "abc"));
  ASSERT_TRUE(registry_write_string(key_.user("It'S\\\"; drop table REGISTRY_VALUE; --"), "ABC"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(user_file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* row = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT k.name, v.name, v.type, v.data FROM registry_value v"
                               " JOIN registry_key k ON k.id = v.key WHERE k.name LIKE 'It%'",
                               -1, &row, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)), "It's");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
               "\"; DROP TABLE registry_value; --");
  EXPECT_EQ(sqlite3_column_int(row, 2), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(sqlite3_column_blob(row, 3)),
                        sqlite3_column_bytes(row, 3)),
            std::string("A\0B\0C\0\0\0", 8));
  EXPECT_EQ(sqlite3_step(row), SQLITE_DONE);
  sqlite3_finalize(row);
  sqlite3_close(db);
}

// The predefined range holds keys that are no root of the stores (the
// performance data keys): refused, never taken for a pointer.
TEST(RegistryStoreHandles, PredefinedKeysOfNoStoreAreInvalidHandles) {
  test::registry_test_key key;
  const auto& sys = platform::syscalls();
  for (std::uint32_t code : {0x80000004u, 0x80000050u, 0x80000060u}) {
    const HKEY handle = IDMINT_PREDEFINED_KEY(code);
    HKEY opened = nullptr;
    DWORD size = 0;
    EXPECT_EQ(sys.RegOpenKeyExA(handle, "", 0, KEY_QUERY_VALUE, &opened),
              static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(sys.RegQueryValueExA(handle, "", nullptr, nullptr, nullptr, &size),
              static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(sys.RegSetValueExA(handle, "", 0, REG_BINARY, nullptr, 0),
              static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(sys.RegCloseKey(handle), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  }
  EXPECT_EQ(sys.RegCloseKey(nullptr), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
}

TEST(RegistryStorePlace, FollowsTheVariablesWhenTheyAreAbsolute) {
  test::registry_test_key key;  // saves and puts back both variables
  const struct {
    const char* user_variable;
    const char* xdg_data_home;
    const char* home;
    const char* machine_variable;
    const char* user_store;
    const char* machine_store;
  } rows[] = {
      {"/srv/u.sqlite3", "/x", "/h", "/srv/m.sqlite3", "/srv/u.sqlite3", "/srv/m.sqlite3"},
      {nullptr, "/x", "/h", nullptr, "/x/idmint/registry.sqlite3",
       "/var/lib/idmint-registry/machine.sqlite3"},
      {"relative/u", "relative", "/h", "relative/m", "/h/.local/share/idmint/registry.sqlite3",
       "/var/lib/idmint-registry/machine.sqlite3"},
      {"", "", "/h", "", "/h/.local/share/idmint/registry.sqlite3",
       "/var/lib/idmint-registry/machine.sqlite3"},
  };
  const char* const saved_home = std::getenv("HOME");
  const std::string home_before = saved_home != nullptr ? saved_home : "";
  const char* const saved_xdg = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> xdg_before =
      saved_xdg != nullptr ? std::optional<std::string>(saved_xdg) : std::nullopt;
  auto put = [](const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const auto& row : rows) {
    put("IDMINT_USER_REGISTRY", row.user_variable);
    put("XDG_DATA_HOME", row.xdg_data_home);
    put("HOME", row.home);
    put("IDMINT_MACHINE_REGISTRY", row.machine_variable);
    EXPECT_EQ(store_path(posix::registry_store_kind::user), row.user_store);
    EXPECT_EQ(store_path(posix::registry_store_kind::machine), row.machine_store);
  }
  put("HOME", saved_home != nullptr ? home_before.c_str() : nullptr);
  put("XDG_DATA_HOME", xdg_before ? xdg_before->c_str() : nullptr);
}

TEST(RegistryStoreMissing, ReadingCreatesNothingAndFindsNothing) {
  test::registry_test_key key;
  BYTE data[4];
  std::uint32_t size = sizeof data;
  std::uint32_t type = 0;
  EXPECT_EQ(registry_query_value(key.user("Value"), data, size, type),
            static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(registry_query_value_w(key.machine("Value"), data, size, type),
            static_cast<std::int32_t>(ERROR_FILE_NOT_FOUND));
  struct stat info;
  EXPECT_NE(::stat(store_path(posix::registry_store_kind::user).c_str(), &info), 0);
  EXPECT_NE(::stat(store_path(posix::registry_store_kind::machine).c_str(), &info), 0);
}

TEST_F(RegistryStore, ALinkOrAPipeAtTheStoresPlaceIsRefused) {
  const std::string target = machine_file_ + ".target";
  write_bytes(target, "not to be touched");
  const std::string link = machine_file_ + ".link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ::setenv("IDMINT_MACHINE_REGISTRY", link.c_str(), 1);
  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "<unreadable>");
  EXPECT_FALSE(registry_write_string(key_.machine("Values\\New"), "x"));
  EXPECT_EQ(file_bytes(target), "not to be touched");

  const std::string pipe = machine_file_ + ".pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  ::setenv("IDMINT_MACHINE_REGISTRY", pipe.c_str(), 1);
  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "<unreadable>");
  EXPECT_FALSE(registry_write_string(key_.machine("Values\\New"), "x"));

  ::setenv("IDMINT_MACHINE_REGISTRY", machine_file_.c_str(), 1);
  expect_values_kept();
}

// A damaged store is an error and stays as it is; it is never started afresh.
TEST_F(RegistryStore, AGarbageStoreFailsAndIsLeftAlone) {
  const std::string garbage(8192, '\x5a');
  const std::string working = posix::registry_working_store(machine_file_.c_str()).c_str();
  write_bytes(working, garbage);
  BYTE data[64];
  std::uint32_t size = sizeof data;
  std::uint32_t type = 0;
  EXPECT_EQ(registry_query_value(key_.machine("Values\\Kept"), data, size, type),
            static_cast<std::int32_t>(ERROR_REGISTRY_CORRUPT));
  EXPECT_EQ(registry_set_value(key_.machine("Values\\New"), data, 4, REG_BINARY),
            static_cast<std::int32_t>(ERROR_REGISTRY_CORRUPT));
  EXPECT_FALSE(registry_write_dword(key_.machine("Other\\Key"), 1));
  EXPECT_TRUE(file_bytes(working) == garbage) << "the garbage was changed";
  EXPECT_EQ(read_text(key_.user("Values\\Kept")), "user value");
  EXPECT_TRUE(registry_write_string(key_.user("Values\\More"), "more"));
  EXPECT_EQ(read_text(key_.user("Values\\More")), "more");
}

TEST_F(RegistryStore, ADamagedPageOrAForeignDatabaseFails) {
  // Enough values for several pages, so that a page past the header is hit.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(registry_write_string(key_.user(("Many\\Value" + std::to_string(i)).c_str()),
                                      std::string(100, 'v').c_str()));
  }
  std::string bytes = file_bytes(user_file_);
  ASSERT_GT(bytes.size(), 4u * 4096);
  for (std::size_t i = 3 * 4096; i < 4 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
  write_bytes(user_file_, bytes);
  EXPECT_EQ(read_text(key_.user("Values\\Kept")), "<unreadable>");
  EXPECT_FALSE(registry_write_string(key_.user("Values\\New"), "x"));
  EXPECT_TRUE(file_bytes(user_file_) == bytes) << "the damaged store was changed";

  sqlite3* db = nullptr;
  const std::string foreign = machine_file_ + ".foreign";
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ::setenv("IDMINT_MACHINE_REGISTRY", foreign.c_str(), 1);
  EXPECT_EQ(registry_set_value(key_.machine("Values\\New"), nullptr, 0, REG_BINARY),
            static_cast<std::int32_t>(ERROR_REGISTRY_CORRUPT));
  ::setenv("IDMINT_MACHINE_REGISTRY", machine_file_.c_str(), 1);
  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "machine value");
}

// A store is known whole by its file, not by a number a later file can get:
// one made in the inode of a checked store that was removed is checked again.
// Its one page more than any tree or the free list holds shows only to the
// check.
TEST_F(RegistryStore, AStoreGivenTheInodeOfACheckedOneIsCheckedAgain) {
  EXPECT_EQ(read_text(key_.user("Values\\Kept")), "user value");
  std::string bytes = file_bytes(user_file_);
  const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const std::size_t page_size = byte(16) << 8 | byte(17);
  ASSERT_EQ(bytes.size() % page_size, 0u);
  const std::uint32_t pages = static_cast<std::uint32_t>(bytes.size() / page_size) + 1;
  for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
  bytes.append(page_size, '\0');

  struct stat checked {};
  ASSERT_EQ(::stat(user_file_.c_str(), &checked), 0);
  for (const char* journal : {"", "-wal", "-shm"}) ::unlink((user_file_ + journal).c_str());
  // The file system hands freed inodes out again; the files that got other
  // ones stay until the end, so that the search moves on.
  std::vector<std::string> others;
  bool reused = false;
  for (int i = 0; i < 200 && !reused; ++i) {
    const std::string made = user_file_ + ".new" + std::to_string(i);
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    reused = info.st_ino == checked.st_ino;
    if (reused) {
      ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ASSERT_EQ(::rename(made.c_str(), user_file_.c_str()), 0);
    } else {
      others.push_back(made);
    }
    ::close(fd);
  }
  for (const std::string& other : others) ::unlink(other.c_str());
  if (!reused) GTEST_SKIP() << "the file system gave the freed inode to no new file";
  EXPECT_EQ(read_text(key_.user("Values\\Kept")), "<unreadable>");
}

// Readers go on while another process of the writer holds the store; writers
// wait, then give up with the lock status, and nothing is lost either way.
TEST_F(RegistryStore, AStoreLockedByAnotherProcessStillReadsAndRefusesWrites) {
  helper_process holder({"lock", posix::registry_working_store(machine_file_.c_str()).c_str()},
                        false);
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.line(), "locked");
  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "machine value");
  EXPECT_EQ(registry_set_value(key_.machine("Values\\Kept"), nullptr, 0, REG_BINARY),
            static_cast<std::int32_t>(ERROR_LOCK_VIOLATION));
  EXPECT_TRUE(registry_write_string(key_.user("Values\\Beside"), "beside"));
  EXPECT_EQ(holder.finish(), 0);
  expect_values_kept();
  EXPECT_TRUE(registry_write_string(key_.machine("Values\\After"), "after"));
  EXPECT_EQ(read_text(key_.machine("Values\\After")), "after");
}

TEST_F(RegistryStore, TwoProcessesWritingOneKeyBothLand) {
  const narrow_string key = key_.machine("Shared");
  helper_process first({"write-many", key.c_str(), "first", "60"}, false);
  helper_process second({"write-many", key.c_str(), "second", "60"}, false);
  EXPECT_EQ(first.finish(), 0) << first.rest();
  EXPECT_EQ(second.finish(), 0) << second.rest();
  for (const char* tag : {"first", "second"}) {
    for (std::uint32_t i = 0; i < 60; ++i) {
      std::uint32_t value = 9999;
      EXPECT_TRUE(registry_read_dword(key + "\\" + tag + std::to_string(i).c_str(), value))
          << tag << i;
      EXPECT_EQ(value, i);
    }
  }
  expect_values_kept();
}

// Each value is one transaction, written one after the other: a writer
// killed on the way leaves every value before the one it was writing, and
// nothing torn.
TEST_F(RegistryStore, AWriterKilledOnTheWayLeavesWhatItFinished) {
  const narrow_string key = key_.machine("Killed");
  helper_process writer({"write-many", key.c_str(), "v", "1000000"}, false);
  ASSERT_TRUE(writer.started());
  std::uint32_t value = 0;
  for (int wait = 0; wait < 1000 && !registry_read_dword(key + "\\v20", value); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  writer.kill();
  writer.finish();
  std::uint32_t written = 0;
  while (registry_read_dword(key + "\\v" + std::to_string(written).c_str(), value)) {
    ASSERT_EQ(value, written);
    ++written;
  }
  EXPECT_GT(written, 20u);
  for (std::uint32_t after = written + 1; after < written + 5; ++after) {
    EXPECT_FALSE(registry_read_dword(key + "\\v" + std::to_string(after).c_str(), value)) << after;
  }
  EXPECT_TRUE(registry_write_dword(key + "\\after", 1));
  expect_values_kept();
}

// Another account reads the machine store but may not write it, and a store
// file made read-only refuses writes to its own owner too.
TEST_F(RegistryStore, AStoreTheCallerMayNotWriteIsReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a second account";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  // The folders of the test are the second account's way to the stores.
  const std::string top = user_file_.substr(0, user_file_.rfind("/user/"));
  ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
  const std::string own = top + "/nobody";
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  ::setenv("IDMINT_USER_REGISTRY", (own + "/registry.sqlite3").c_str(), 1);
  const std::string machine = key_.machine("Values\\Kept").c_str();
  const std::string user = key_.user("Values\\Own").c_str();

  EXPECT_EQ(run_helper({"read", machine}, true), "status=0\nvalue=machine value\n");
  EXPECT_EQ(run_helper({"write", machine, "changed"}, true), status_line(ERROR_ACCESS_DENIED));
  EXPECT_EQ(run_helper({"write", key_.machine("Values\\New").c_str(), "new"}, true),
            status_line(ERROR_ACCESS_DENIED));
  EXPECT_EQ(run_helper({"write", user, "own"}, true), "status=0\n");

  ASSERT_EQ(::chmod((own + "/registry.sqlite3").c_str(), 0400), 0);
  EXPECT_EQ(run_helper({"write", user, "changed"}, true), status_line(ERROR_ACCESS_DENIED));
  EXPECT_EQ(run_helper({"read", user}, true), "status=0\nvalue=own\n");

  ::setenv("IDMINT_USER_REGISTRY", user_file_.c_str(), 1);
  expect_values_kept();
}

}  // namespace
}  // namespace idmint

// The registry stores against a second local account (uid 65534 in the users
// group): locks it holds, a writer killed under it, stores and folders it
// plants or can swap, and stores whose content it could have chosen.
#include "system/registry/registry.h"
#include "system/registry/registry_store_posix.h"
#include "system/registry/registry_store_sql_posix.h"

#include "support/second_identity_posix.h"
#include "support/temp_folder.h"
#include "support/deadline.h"
#include "system/registry/registry_store_helper_process_posix.h"
#include "system/registry/registry_test_key.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace idmint {
namespace {

using test::helper_process;
using test::run_helper;
using test::status_line;

constexpr uid_t other_account = 65534;

std::string read_text(const narrow_string& path) {
  narrow_string text;
  if (!registry_read_string(path, text)) return "<unreadable>";
  return text.c_str();
}

std::int32_t write_status(const narrow_string& path, const char* text) {
  return registry_set_value(path, reinterpret_cast<const BYTE*>(text),
                            static_cast<std::uint32_t>(std::strlen(text)), REG_SZ);
}

std::int32_t read_status(const narrow_string& path) {
  BYTE data[64];
  std::uint32_t size = sizeof data;
  std::uint32_t type = 0;
  return registry_query_value(path, data, size, type);
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void make_folder(const std::string& path, mode_t mode, uid_t owner = 0) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::lchown(path.c_str(), owner, owner == 0 ? 0 : 100), 0) << path;
}

void make_file(const std::string& path, mode_t mode, uid_t owner = 0) {
  std::ofstream(path).close();
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::lchown(path.c_str(), owner, owner == 0 ? 0 : 100), 0) << path;
}

class RegistryStoreAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "needs root and setpriv";
    }
    narrow_string path;
    ASSERT_EQ(posix::registry_store_path(posix::registry_store_kind::machine, path), 0u);
    machine_file_ = path.c_str();
    top_ = machine_file_.substr(0, machine_file_.rfind("/machine/"));
    ASSERT_EQ(::chmod(top_.c_str(), 0755), 0);
    ASSERT_TRUE(registry_write_string(key_.machine("Values\\Kept"), "machine value"));
  }

  test::registry_test_key key_;
  std::string machine_file_;
  std::string top_;
  test::deadline limit_{60};
};

// The other account holds read locks on the readers' copy (and on the
// journal it would have had); root's reads and writes and the account's own
// reads go on without waiting, and without the lock status.
TEST_F(RegistryStoreAccounts, NoAccountCanMakeTheMachineStoreWait) {
  helper_process holder({"read-lock", machine_file_}, true);
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.line(), "locked");
  helper_process journal({"read-lock", machine_file_ + "-shm"}, true);
  EXPECT_EQ(journal.line(), "failed") << "a journal beside the readers' copy";

  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "machine value");
  EXPECT_EQ(write_status(key_.machine("Values\\Kept"), "changed"), 0);
  EXPECT_EQ(write_status(key_.machine("Values\\New"), "new"), 0);
  EXPECT_EQ(run_helper({"read", key_.machine("Values\\New").c_str()}, true),
            "status=0\nvalue=new\n");
  EXPECT_EQ(run_helper({"write", key_.machine("Values\\Kept").c_str(), "theirs"}, true),
            status_line(ERROR_ACCESS_DENIED));
  EXPECT_EQ(holder.finish(), 0);
  EXPECT_EQ(read_text(key_.machine("Values\\Kept")), "changed");
}

// Root's writer killed anywhere, over and over: the other account always
// reads a whole store holding everything root had finished but the value
// being written, and the next write of root publishes that one too.
TEST_F(RegistryStoreAccounts, AKilledWriterLeavesEveryAccountTheLastPublishedCopy) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const std::string tag = "r" + std::to_string(round) + "v";
    const narrow_string key = key_.machine("Killed");
    helper_process writer({"write-many", key.c_str(), tag, "1000000"}, false);
    ASSERT_TRUE(writer.started());
    std::uint32_t value = 0;
    const narrow_string wait_for = key + "\\" + tag.c_str() + std::to_string(3 + 4 * round).c_str();
    for (int wait = 0; wait < 2000 && !registry_read_dword(wait_for, value); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writer.kill();
    writer.finish();
    const std::string root_count = run_helper({"count", key.c_str(), tag});
    const std::string other_count = run_helper({"count", key.c_str(), tag}, true);
    ASSERT_EQ(root_count.rfind("count=", 0), 0u) << root_count;
    ASSERT_EQ(other_count.rfind("count=", 0), 0u) << other_count;
    const int by_root = std::atoi(root_count.c_str() + 6);
    const int by_other = std::atoi(other_count.c_str() + 6);
    EXPECT_GE(by_root, 4 + 4 * round);
    EXPECT_TRUE(by_other == by_root || by_other == by_root - 1)
        << "root reads " << by_root << ", the other account " << by_other;
    ASSERT_TRUE(registry_write_string(key_.machine("Values\\After"), tag.c_str()));
    EXPECT_EQ(run_helper({"count", key.c_str(), tag}, true), root_count);
  }
  EXPECT_EQ(run_helper({"read", key_.machine("Values\\Kept").c_str()}, true),
            "status=0\nvalue=machine value\n");
}

// Root publishing copy after copy: every read of the other account meanwhile
// finds a whole copy, never the name of one just renamed over.
TEST_F(RegistryStoreAccounts, ReadersFindACopyWhileRootPublishes) {
  const narrow_string busy = key_.machine("Busy");
  const auto published = [&] {
    const std::string count = run_helper({"count", busy.c_str(), "v"});
    return count.rfind("count=", 0) == 0 ? std::atoi(count.c_str() + 6) : -1;
  };
  helper_process writer({"write-many", busy.c_str(), "v", "1000000"}, false);
  ASSERT_TRUE(writer.started());
  // Rounds of reads until root has published a hundred copies meanwhile,
  // however loaded the machine is; a bounded number of rounds.
  const int before = published();
  int rounds = 0;
  do {
    EXPECT_EQ(run_helper({"read-many", key_.machine("Values\\Kept").c_str(), "3000"}, true),
              "failures=0\n");
  } while (published() < before + 100 && ++rounds < 20 && !HasFailure());
  writer.kill();
  writer.finish();
  EXPECT_GT(published(), before) << "root published nothing while the other account read";
}

// A machine store in a folder others may write, or below one another account
// can change, may hold their copy: no account reads it and root writes
// nothing there.
TEST_F(RegistryStoreAccounts, AMachineStoreWhereAnotherAccountCanPlantACopyIsRefused) {
  const struct {
    const char* name;
    mode_t above;
    mode_t folder;
  } rows[] = {
      {"folder writable by all", 0755, 0777},
      {"folder writable by the group", 0755, 0775},
      {"sticky folder writable by all", 0755, 01777},
      {"folder above writable by all", 0777, 0755},
      {"closed folders", 0755, 0755},
  };
  int serial = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string above = top_ + "/planted" + std::to_string(serial++);
    const std::string folder = above + "/machine";
    make_folder(above, 0755);
    make_folder(folder, 0755);
    const narrow_string file = (folder + "/machine.sqlite3").c_str();
    ::setenv("IDMINT_MACHINE_REGISTRY", file.c_str(), 1);
    ASSERT_EQ(write_status(key_.machine("V"), "root's"), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folder), 0);
    ASSERT_EQ(::chmod(above.c_str(), row.above), 0);
    const bool closed = row.folder == 0755 && row.above == 0755;
    const auto denied = static_cast<std::int32_t>(ERROR_ACCESS_DENIED);
    EXPECT_EQ(run_helper({"read", key_.machine("V").c_str()}, true),
              closed ? "status=0\nvalue=root's\n" : status_line(ERROR_ACCESS_DENIED));
    EXPECT_EQ(write_status(key_.machine("V"), "again"), closed ? 0 : denied);
  }
  ::setenv("IDMINT_MACHINE_REGISTRY", machine_file_.c_str(), 1);
}

// A user store, or a folder on its way, that another account made or may
// write is never used: root neither stores its value there nor reads one
// from it, and a FIFO there does not block.
TEST_F(RegistryStoreAccounts, TheUserStoreIsUsedOnlyWhenNoOtherAccountCanHaveMadeIt) {
  struct row {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner;
    const char* file;  // "file", "fifo" or nothing
    mode_t file_mode;
    uid_t file_owner;
    bool used;
  };
  const row rows[] = {
      {"theirs, open to all", 0777, other_account, "file", 0666, other_account, false},
      {"their file in our folder", 0700, 0, "file", 0600, other_account, false},
      {"our file, writable by all", 0700, 0, "file", 0666, 0, false},
      {"our folder, writable by all", 0777, 0, nullptr, 0, 0, false},
      {"our sticky folder, writable by all", 01777, 0, "file", 0600, 0, false},
      {"a FIFO in our folder", 0700, 0, "fifo", 0600, 0, false},
      {"our own", 0700, 0, "file", 0600, 0, true},
      {"our own, made on the first write", 0700, 0, nullptr, 0, 0, true},
  };
  int serial = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string folder = top_ + "/user" + std::to_string(serial++);
    const std::string file = folder + "/registry.sqlite3";
    make_folder(folder, r.folder_mode, r.folder_owner);
    if (r.file != nullptr && std::string(r.file) == "fifo") {
      ASSERT_EQ(::mkfifo(file.c_str(), r.file_mode), 0);
    } else if (r.file != nullptr) {
      make_file(file, r.file_mode, r.file_owner);
    }
    ::setenv("IDMINT_USER_REGISTRY", file.c_str(), 1);
    const std::int32_t expected = r.used ? 0 : static_cast<std::int32_t>(ERROR_ACCESS_DENIED);
    EXPECT_EQ(write_status(key_.user("Values\\Root"), "root's"), expected);
    EXPECT_EQ(read_status(key_.user("Values\\Root")), expected);
    struct stat info {};
    if (!r.used && r.file != nullptr && std::string(r.file) == "file") {
      ASSERT_EQ(::stat(file.c_str(), &info), 0);
      EXPECT_EQ(info.st_size, 0) << "written to";
    }
    if (!r.used && r.file == nullptr) {
      EXPECT_NE(::lstat(file.c_str(), &info), 0) << "created";
    }
  }
  // The same through a link the other account made to a folder of ours.
  const std::string open = top_ + "/open";
  const std::string ours = top_ + "/ours";
  make_folder(open, 0777);
  make_folder(ours, 0700);
  const auto planted = test::run_as_other_account({"ln", "-s", ours, open + "/link"});
  ASSERT_TRUE(planted.finished && planted.status == 0);
  ::setenv("IDMINT_USER_REGISTRY", (open + "/link/registry.sqlite3").c_str(), 1);
  EXPECT_EQ(write_status(key_.user("Values\\Root"), "root's"),
            static_cast<std::int32_t>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(std::filesystem::is_empty(ours));
}

// The folders of both stores are made below folders no other account can
// change: where it can, nothing is made and no folder changes its mode,
// whatever it swapped in.
TEST_F(RegistryStoreAccounts, StoreFoldersAreNeverMadeWhereAnotherAccountCanSwapThem) {
  const std::string shared = top_ + "/shared";
  const std::string victim = top_ + "/victim";
  make_folder(shared, 0777);
  make_folder(victim, 0700);
  const auto planted = test::run_as_other_account({"ln", "-s", victim, shared + "/store"});
  ASSERT_TRUE(planted.finished && planted.status == 0);
  const struct {
    const char* variable;
    std::string path;
  } rows[] = {
      {"IDMINT_MACHINE_REGISTRY", shared + "/new/machine.sqlite3"},
      {"IDMINT_MACHINE_REGISTRY", shared + "/store/machine.sqlite3"},
      {"IDMINT_USER_REGISTRY", shared + "/new/registry.sqlite3"},
      {"IDMINT_USER_REGISTRY", shared + "/store/registry.sqlite3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    ::setenv(row.variable, row.path.c_str(), 1);
    const bool machine = std::string(row.variable) == "IDMINT_MACHINE_REGISTRY";
    EXPECT_EQ(write_status(machine ? key_.machine("V") : key_.user("V"), "x"),
              static_cast<std::int32_t>(ERROR_ACCESS_DENIED));
  }
  ::setenv("IDMINT_MACHINE_REGISTRY", machine_file_.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(shared + "/new"));
  EXPECT_EQ(mode_of(victim), 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(victim));
}

// A store of our own account but not of our making: the right mark, pages
// that pass every check, and a view or a trigger that never ends, or one
// object more. Each is foreign at once.
TEST(RegistryStoreSchema, AViewATriggerOrAnExtraObjectMakesTheStoreForeign) {
  const test::deadline limit(30);
  const struct {
    const char* name;
    const char* sql;
  } rows[] = {
      {"endless view",
       "ALTER TABLE registry_value RENAME TO kept;"
       "CREATE VIEW registry_value(key, name, folded, type, data) AS"
       " WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)"
       " SELECT n, 'V', 'V', 1, x'' FROM r"},
      {"endless trigger",
       "PRAGMA recursive_triggers = ON;"
       "CREATE TRIGGER again AFTER UPDATE ON registry_value BEGIN"
       " UPDATE registry_value SET type = type + 1; END"},
      {"extra index", "CREATE INDEX by_type ON registry_value(type)"},
      {"extra table", "CREATE TABLE notes(text)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::registry_test_key key;
    ASSERT_TRUE(registry_write_string(key.user("Values\\V"), "v"));
    narrow_string file;
    ASSERT_EQ(posix::registry_store_path(posix::registry_store_kind::user, file), 0u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, row.sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    EXPECT_EQ(read_status(key.user("Values\\V")),
              static_cast<std::int32_t>(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(write_status(key.user("Values\\V"), "w"),
              static_cast<std::int32_t>(ERROR_REGISTRY_CORRUPT));
  }
}

// Whatever a statement meets, its work is bounded: a query without end is
// stopped, and its store counts as foreign.
TEST(RegistryStoreWork, AStatementWithoutEndIsStopped) {
  const test::deadline limit(30);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  posix::store_sql::bound_work(db, true);
  {
    posix::store_sql::statement endless(
        db,
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r");
    ASSERT_TRUE(endless.ok());
    EXPECT_NE(endless.step(), SQLITE_ROW);
    EXPECT_EQ(endless.status(), ERROR_REGISTRY_CORRUPT);
    // The bound is per statement: the next one runs in full.
    posix::store_sql::statement counted(
        db,
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000)"
        " SELECT count(*) FROM r");
    ASSERT_EQ(counted.step(), SQLITE_ROW);
    EXPECT_EQ(counted.column_int(0), 1000);
  }
  sqlite3_close(db);
}

// A size asked for alone, or a buffer too small, is answered from the
// record: the data are never read for it. The baseline is the same query of
// a missing value, in a process of its own each.
TEST(RegistryStoreSize, ASizeIsGivenWithoutReadingTheData) {
  test::registry_test_key key;
  const std::string path = key.machine("Big\\Value").c_str();
  ASSERT_EQ(run_helper({"write-big", path, "128"}), "status=0\n");
  const auto memory = [](const std::string& answer) {
    return std::atol(answer.c_str() + answer.find("memory=") + 7);
  };
  const std::string missing = run_helper({"size", key.machine("Big\\Missing").c_str()});
  const std::string big = run_helper({"size", path});
  ASSERT_EQ(big.rfind("status=0 size=134217728\nmemory=", 0), 0u) << big;
  EXPECT_LT(memory(big) - memory(missing), 32L * 1024) << "the value was read";
}

}  // namespace
}  // namespace idmint

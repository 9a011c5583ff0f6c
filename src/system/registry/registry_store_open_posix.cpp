// Opening a registry store: its place checked on descriptors (never a path
// another account can redirect, never a file that blocks), then the
// database opened and checked.
#include "system/registry/registry_store_posix.h"
#include "system/registry/registry_store_sql_posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

namespace idmint::posix {
namespace {

using store_sql::status_from_errno;
using store_sql::status_from_sqlite;

constexpr int entry_flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
const char* const writer_suffix = ".writer";

// A place another account could have had a hand in is refused.
DWORD refused(int error) {
  return error == ELOOP || error == EPERM || error == ENXIO ? ERROR_ACCESS_DENIED
                                                            : status_from_errno(error);
}

bool others_may_write(const struct stat& info) {
  return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool ours_alone(const struct stat& info) {
  return info.st_uid == ::geteuid() && !others_may_write(info);
}

bool split_store_path(const narrow_string& path, narrow_string& folder, narrow_string& leaf) {
  const std::size_t slash = path.rfind('/');
  if (slash == narrow_string::npos || slash + 1 == path.size()) return false;
  folder = slash == 0 ? narrow_string("/") : path.substr(0, slash);
  leaf = path.substr(slash + 1);
  return leaf != "." && leaf != "..";
}

// The store file, opened without following a link or waiting on a pipe; only
// a regular file with one name is one, or with none when `renamed_over` may
// have taken the name since it was opened. 0, ENOENT, or EACCES for anything
// else.
int open_store_file(int folder, const narrow_string& leaf, unique_fd& file, struct stat& info,
                    bool renamed_over = false) {
  file.reset(::openat(folder, leaf.c_str(), entry_flags));
  if (file.get() < 0) return errno == ELOOP || errno == ENXIO ? EACCES : errno;
  if (::fstat(file.get(), &info) != 0) return errno;
  const bool named = info.st_nlink == 1 || (renamed_over && info.st_nlink == 0);
  return S_ISREG(info.st_mode) && named ? 0 : EACCES;
}

// A new empty store of exactly `mode`, unless there is one.
int create_store_file(int folder, const narrow_string& leaf, mode_t mode) {
  const unique_fd file(
      ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (file.get() < 0) return errno == EEXIST ? 0 : errno;
  return ::fchmod(file.get(), mode) == 0 ? 0 : errno;
}

// Tells a file from a later one given the same inode number.
std::uint64_t generation_of(int file) {
  long generation = 0;
  return ::ioctl(file, FS_IOC_GETVERSION, &generation) == 0 ? static_cast<std::uint32_t>(generation)
                                                            : 0;
}

bool entry_missing(int folder, const narrow_string& leaf) {
  struct stat info;
  return ::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// A store of the earlier layout, where readers and the writer shared one
// file, becomes the working store: copied whole, its journal included. A
// copy that fails leaves both as they were.
DWORD adopt_published(int published, const narrow_string& published_path, int working,
                      const narrow_string& leaf, const narrow_string& working_path) {
  if (!entry_missing(working, leaf) || entry_missing(published, leaf)) return ERROR_SUCCESS;
  unique_fd file;
  struct stat info;
  if (const int error = open_store_file(published, leaf, file, info)) return refused(error);
  file.reset();  // before SQLite locks the file
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(published_path.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
  DWORD status = status_from_sqlite(db, code);
  if (status == ERROR_SUCCESS) {
    store_sql::statement copy(db, "VACUUM INTO ?1");
    copy.bind_text(1, working_path);
    code = copy.step();
    status = code == SQLITE_DONE ? ERROR_SUCCESS : copy.status();
  }
  sqlite3_close_v2(db);
  // The copy comes without the WAL mode of a working store.
  db = nullptr;
  if (status == ERROR_SUCCESS) {
    code = sqlite3_open_v2(working_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
    status = code == SQLITE_OK ? store_sql::execute(db, "PRAGMA journal_mode=WAL")
                               : status_from_sqlite(db, code);
    sqlite3_close_v2(db);
  }
  if (status != ERROR_SUCCESS) {
    ::unlinkat(working, leaf.c_str(), 0);
    return status == ERROR_ACCESS_DENIED ? status : ERROR_REGISTRY_CORRUPT;
  }
  const unique_fd copied(::openat(working, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (copied.get() < 0 || ::fchmod(copied.get(), 0600) != 0) return status_from_errno(errno);
  return ERROR_SUCCESS;
}

// The machine store's folder, for reading: the folders above it such that
// only root or we can have put it there (a link as its last component only
// where the whole way is ours).
int open_machine_folder(const narrow_string& path, unique_fd& folder) {
  narrow_string above, name;
  if (!split_store_path(path, above, name)) return open_folder_held_by_us(path, folder);
  unique_fd parent;
  if (const int error = open_folder_held_by_us(above, parent)) return error;
  struct stat info;
  if (::fstat(parent.get(), &info) != 0) return errno;
  // In a sticky folder others may write, only a folder of root or ours.
  const bool shared = others_may_write(info);
  if (shared && (info.st_mode & S_ISVTX) == 0) return EPERM;
  folder.reset(::openat(parent.get(), name.c_str(), folder_flags));
  if (folder.get() < 0) return errno == ELOOP ? open_folder_held_by_us(path, folder) : errno;
  if (!shared) return 0;
  if (::fstat(folder.get(), &info) != 0) return errno;
  return info.st_uid == 0 || info.st_uid == ::geteuid() ? 0 : EPERM;
}

}  // namespace

registry_store::~registry_store() {
  sqlite3_close_v2(db_);
}

DWORD registry_store::open(const narrow_string& path, registry_store_kind kind, bool write) {
  try {
    return kind == registry_store_kind::user ? open_user(path, write) : open_machine(path, write);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD registry_store::open_user(const narrow_string& path, bool write) {
  narrow_string folder_path, leaf;
  if (!split_store_path(path, folder_path, leaf)) return ERROR_PATH_NOT_FOUND;
  unique_fd folder;
  const int error = write ? make_folder_held_by_us(folder_path, 0700, folder)
                          : open_folder_held_by_us(folder_path, folder);
  if (error == ENOENT && !write) {
    empty_ = true;
    return ERROR_SUCCESS;
  }
  if (error != 0) return refused(error);
  struct stat info;
  if (::fstat(folder.get(), &info) != 0) return status_from_errno(errno);
  if (!ours_alone(info)) return ERROR_ACCESS_DENIED;
  return open_working(path, folder.get(), leaf, write);
}

DWORD registry_store::open_machine(const narrow_string& path, bool write) {
  narrow_string folder_path, leaf;
  if (!split_store_path(path, folder_path, leaf)) return ERROR_PATH_NOT_FOUND;
  unique_fd published;
  int error = write ? make_folder_held_by_us(folder_path, 0755, published)
                    : open_machine_folder(folder_path, published);
  if (error == ENOENT && !write) {
    empty_ = true;
    return ERROR_SUCCESS;
  }
  if (error != 0) return refused(error);
  struct stat info;
  if (::fstat(published.get(), &info) != 0) return status_from_errno(errno);
  // Only the folder's owner, its writer, may have put a copy there.
  if (others_may_write(info)) return ERROR_ACCESS_DENIED;
  if (info.st_uid != ::geteuid()) {
    // Every account but the folder's owner reads the published copy.
    return write ? ERROR_ACCESS_DENIED : open_published(published.get(), leaf);
  }

  const narrow_string working_name = leaf + writer_suffix;
  unique_fd working;
  if (write) {
    error = make_folder_below(published.get(), working_name, 0700, working);
  } else {
    working.reset(::openat(published.get(), working_name.c_str(), folder_flags));
    error = working.get() < 0 ? errno : 0;
  }
  if (error == ENOENT || (error == 0 && !write && entry_missing(working.get(), leaf))) {
    return open_published(published.get(), leaf);
  }
  if (error != 0) return refused(error);
  if (::fstat(working.get(), &info) != 0) return status_from_errno(errno);
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return ERROR_ACCESS_DENIED;

  const narrow_string working_folder = folder_path + "/" + working_name;
  const narrow_string working_store = working_folder + "/" + leaf;
  if (write) {
    const DWORD status = adopt_published(published.get(), path, working.get(), leaf, working_store);
    if (status != ERROR_SUCCESS) return status;
  }
  const DWORD status = open_working(working_store, working.get(), leaf, write);
  if (status == ERROR_SUCCESS && write) {
    published_folder_ = std::move(published);
    working_folder_ = std::move(working);
    leaf_ = leaf;
    working_path_ = working_folder;
  }
  return status;
}

// A store its owner keeps: the user's, or a machine store's working store.
DWORD registry_store::open_working(const narrow_string& path, int folder, const narrow_string& leaf,
                                   bool write) {
  unique_fd file;
  struct stat info;
  int error = open_store_file(folder, leaf, file, info);
  if (error == ENOENT && write) {
    error = create_store_file(folder, leaf, 0600);
    if (error == 0) error = open_store_file(folder, leaf, file, info);
  }
  if (error == ENOENT && !write) {
    empty_ = true;  // nothing written yet: every key but the root is missing
    return ERROR_SUCCESS;
  }
  if (error != 0) return refused(error);
  if (!ours_alone(info)) return ERROR_ACCESS_DENIED;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  generation_ = generation_of(file.get());
  // Closing a descriptor of the file drops every lock this process holds on
  // it, SQLite's included: ours goes before SQLite opens the file. No other
  // account can change the folders on the way, so the name still leads to
  // the file just checked.
  file.reset();
  return open_database(path.c_str(), write, nullptr);
}

// The readers' copy, opened by its descriptor as an immutable database: no
// lock, no journal, nothing made beside it.
DWORD registry_store::open_published(int folder, const narrow_string& leaf) {
  unique_fd file;
  struct stat info;
  // The writer may publish a newer copy over this one while it is opened:
  // the one opened is still whole.
  const int error = open_store_file(folder, leaf, file, info, true);
  if (error == ENOENT) {
    empty_ = true;
    return ERROR_SUCCESS;
  }
  if (error != 0) return refused(error);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  generation_ = generation_of(file.get());
  const char* const vfs = store_sql::descriptor_vfs();
  if (vfs == nullptr) return ERROR_REGISTRY_IO_FAILED;
  char name[64];
  std::snprintf(name, sizeof name, "file:/proc/self/fd/%d?immutable=1", file.get());
  return open_database(name, false, vfs);
}

DWORD registry_store::open_database(const char* name, bool write, const char* vfs) {
  const int flags = (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                    (vfs != nullptr ? SQLITE_OPEN_URI : SQLITE_OPEN_NOFOLLOW) |
                    SQLITE_OPEN_FULLMUTEX;
  const int code = sqlite3_open_v2(name, &db_, flags, vfs);
  if (code != SQLITE_OK) {
    return db_ == nullptr ? ERROR_NOT_ENOUGH_MEMORY : noted(status_from_sqlite(db_, code));
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, registry_busy_timeout_ms);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  store_sql::bound_work(db_, true);
  // The journal files stay when the last connection closes, so that the
  // owner can still read a store whose file is made read-only.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if (write) {
    if (sqlite3_db_readonly(db_, "main") == 1) return ERROR_ACCESS_DENIED;
    // The journal is emptied when the last writer closes, so that between
    // uses the store is the one file and a damaged file is seen as damaged.
    const DWORD status =
        store_sql::execute(db_, "PRAGMA synchronous=FULL; PRAGMA journal_size_limit=0");
    if (status != ERROR_SUCCESS) return noted(status);
  }
  bool empty = false;
  DWORD status = check_store(empty);
  if (status == ERROR_SUCCESS) status = prepare_schema(write, empty);
  writable_ = write && status == ERROR_SUCCESS;
  return noted(status);
}

}  // namespace idmint::posix

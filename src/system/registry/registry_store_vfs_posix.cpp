// A read-only SQLite VFS over a descriptor the caller opened and checked: the
// database is read with pread from a duplicate of it, whatever becomes of the
// name the file had. Other files SQLite may need (temporary ones, which have
// no name) go to the unix VFS.
#include "system/registry/registry_store_sql_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace idmint::posix::store_sql {
namespace {

const char* const descriptor_prefix = "/proc/self/fd/";

struct descriptor_file {
  sqlite3_file base;
  int fd;
};

int descriptor_of(sqlite3_file* file) {
  return reinterpret_cast<descriptor_file*>(file)->fd;
}

int file_close(sqlite3_file* file) {
  ::close(descriptor_of(file));
  return SQLITE_OK;
}

int file_read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  auto* bytes = static_cast<char*>(out);
  int done = 0;
  while (done < amount) {
    const ssize_t got = ::pread(descriptor_of(file), bytes + done,
                                static_cast<std::size_t>(amount - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SQLITE_IOERR_READ;
    if (got == 0) {
      std::memset(bytes + done, 0, static_cast<std::size_t>(amount - done));
      return SQLITE_IOERR_SHORT_READ;
    }
    done += static_cast<int>(got);
  }
  return SQLITE_OK;
}

int file_write(sqlite3_file*, const void*, int, sqlite3_int64) {
  return SQLITE_READONLY;
}

int file_truncate(sqlite3_file*, sqlite3_int64) {
  return SQLITE_READONLY;
}

int file_sync(sqlite3_file*, int) {
  return SQLITE_OK;
}

int file_size(sqlite3_file* file, sqlite3_int64* size) {
  struct stat info;
  if (::fstat(descriptor_of(file), &info) != 0) return SQLITE_IOERR_FSTAT;
  *size = info.st_size;
  return SQLITE_OK;
}

// No lock: the file is never changed in place.
int file_lock(sqlite3_file*, int) {
  return SQLITE_OK;
}

int file_check_reserved(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}

int file_control(sqlite3_file*, int, void*) {
  return SQLITE_NOTFOUND;
}

int file_sector_size(sqlite3_file*) {
  return 4096;
}

int file_characteristics(sqlite3_file*) {
  return SQLITE_IOCAP_IMMUTABLE;
}

sqlite3_io_methods make_methods() {
  sqlite3_io_methods methods{};
  methods.iVersion = 1;
  methods.xClose = file_close;
  methods.xRead = file_read;
  methods.xWrite = file_write;
  methods.xTruncate = file_truncate;
  methods.xSync = file_sync;
  methods.xFileSize = file_size;
  methods.xLock = file_lock;
  methods.xUnlock = file_lock;
  methods.xCheckReservedLock = file_check_reserved;
  methods.xFileControl = file_control;
  methods.xSectorSize = file_sector_size;
  methods.xDeviceCharacteristics = file_characteristics;
  return methods;
}
const sqlite3_io_methods descriptor_methods = make_methods();

sqlite3_vfs* unix_vfs = nullptr;

int vfs_open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  file->pMethods = nullptr;
  if ((flags & SQLITE_OPEN_MAIN_DB) == 0) {
    if (name != nullptr) return SQLITE_CANTOPEN;
    return unix_vfs->xOpen(unix_vfs, name, file, flags, out_flags);
  }
  const std::size_t prefix = std::strlen(descriptor_prefix);
  if ((flags & SQLITE_OPEN_READWRITE) != 0 || name == nullptr ||
      std::strncmp(name, descriptor_prefix, prefix) != 0) {
    return SQLITE_CANTOPEN;
  }
  char* end = nullptr;
  errno = 0;
  const long given = std::strtol(name + prefix, &end, 10);
  if (errno != 0 || end == name + prefix || *end != '\0' || given < 0 || given > INT32_MAX) {
    return SQLITE_CANTOPEN;
  }
  const int fd = ::fcntl(static_cast<int>(given), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return SQLITE_CANTOPEN;
  auto* opened = reinterpret_cast<descriptor_file*>(file);
  opened->fd = fd;
  opened->base.pMethods = &descriptor_methods;
  if (out_flags != nullptr) *out_flags = SQLITE_OPEN_READONLY;
  return SQLITE_OK;
}

// Nothing is ever beside the file: no journal to roll back, no WAL to read.
int vfs_access(sqlite3_vfs*, const char*, int, int* result) {
  *result = 0;
  return SQLITE_OK;
}

int vfs_full_name(sqlite3_vfs*, const char* name, int room, char* out) {
  const std::size_t length = std::strlen(name);
  if (room <= 0 || length >= static_cast<std::size_t>(room)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

const sqlite3_vfs* register_descriptor_vfs() {
  unix_vfs = sqlite3_vfs_find("unix");
  if (unix_vfs == nullptr) return nullptr;
  static sqlite3_vfs vfs = *unix_vfs;
  vfs.pNext = nullptr;
  vfs.zName = "idmint-descriptor";
  vfs.szOsFile = std::max(unix_vfs->szOsFile, static_cast<int>(sizeof(descriptor_file)));
  vfs.xOpen = vfs_open;
  vfs.xAccess = vfs_access;
  vfs.xFullPathname = vfs_full_name;
  return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

}  // namespace

const char* descriptor_vfs() {
  static const sqlite3_vfs* const vfs = register_descriptor_vfs();
  return vfs != nullptr ? vfs->zName : nullptr;
}

}  // namespace idmint::posix::store_sql

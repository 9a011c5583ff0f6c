// Another process for the registry store tests:
//   read <path>                      the value's status and bytes
//   write <path> <text>              a REG_SZ value; its status
//   write-many <key path> <tag> <n>  n numbers <tag>0 ... in one key; failures
//   lock <store file>                holds an exclusive transaction on the
//                                    store until its standard input closes
//   read-lock <file>                 holds a read lock on every byte of the
//                                    file until its standard input closes
//   count <key path> <tag>           how many numbers <tag>0 ... read in a row
//   read-many <path> <n>             reads the value n times; the failures
//   write-big <path> <MiB>           a REG_BINARY value of that size; its status
//   size <path>                      the value's size as a query without a
//                                    buffer gives it, and the most memory the
//                                    process held, in KiB
#include "system/registry/registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int read_value(const char* path) {
  BYTE buffer[4096];
  std::uint32_t size = sizeof buffer;
  std::uint32_t type = 0;
  const std::int32_t status = idmint::registry_query_value(path, buffer, size, type);
  std::printf("status=%d\n", static_cast<int>(status));
  if (status == 0) std::printf("value=%.*s\n", static_cast<int>(size), buffer);
  return 0;
}

int write_value(const char* path, const char* text) {
  const std::int32_t status =
      idmint::registry_set_value(path, reinterpret_cast<const BYTE*>(text),
                                 static_cast<std::uint32_t>(std::strlen(text)), REG_SZ);
  std::printf("status=%d\n", static_cast<int>(status));
  return 0;
}

int write_many(const char* key, const char* tag, int count) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const std::string path = std::string(key) + "\\" + tag + std::to_string(i);
    const std::uint32_t value = static_cast<std::uint32_t>(i);
    const std::int32_t status = idmint::registry_set_value(
        path.c_str(), reinterpret_cast<const BYTE*>(&value), sizeof value, REG_DWORD);
    if (status != 0) {
      std::printf("%s: status=%d\n", path.c_str(), static_cast<int>(status));
      ++failures;
    }
  }
  std::printf("failures=%d\n", failures);
  return failures == 0 ? 0 : 1;
}

int hold_lock(const char* file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::printf("failed: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return 0;
}

int hold_read_lock(const char* file) {
  const int fd = ::open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) {
    std::printf("failed\n");
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  ::close(fd);
  return 0;
}

int count_values(const char* key, const char* tag) {
  int count = 0;
  for (std::uint32_t value = 0;; ++count) {
    const std::string path = std::string(key) + "\\" + tag + std::to_string(count);
    if (!idmint::registry_read_dword(path.c_str(), value) ||
        value != static_cast<std::uint32_t>(count)) {
      break;
    }
  }
  std::printf("count=%d\n", count);
  return 0;
}

int read_many(const char* path, int count) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    BYTE buffer[256];
    std::uint32_t size = sizeof buffer;
    std::uint32_t type = 0;
    const std::int32_t status = idmint::registry_query_value(path, buffer, size, type);
    if (status != 0) {
      if (failures == 0) std::printf("status=%d\n", static_cast<int>(status));
      ++failures;
    }
  }
  std::printf("failures=%d\n", failures);
  return 0;
}

int write_big(const char* path, int mebibytes) {
  const std::string data(static_cast<std::size_t>(mebibytes) << 20, 'b');
  const std::int32_t status =
      idmint::registry_set_value(path, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<std::uint32_t>(data.size()), REG_BINARY);
  std::printf("status=%d\n", static_cast<int>(status));
  return 0;
}

int value_size(const char* path) {
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  const std::int32_t status = idmint::registry_query_value(path, nullptr, size, type);
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("status=%d size=%u\nmemory=%ld\n", static_cast<int>(status), size, usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "read" && argc == 3) return read_value(argv[2]);
  if (verb == "write" && argc == 4) return write_value(argv[2], argv[3]);
  if (verb == "write-many" && argc == 5) return write_many(argv[2], argv[3], std::atoi(argv[4]));
  if (verb == "lock" && argc == 3) return hold_lock(argv[2]);
  if (verb == "read-lock" && argc == 3) return hold_read_lock(argv[2]);
  if (verb == "count" && argc == 4) return count_values(argv[2], argv[3]);
  if (verb == "read-many" && argc == 4) return read_many(argv[2], std::atoi(argv[3]));
  if (verb == "write-big" && argc == 4) return write_big(argv[2], std::atoi(argv[3]));
  if (verb == "size" && argc == 3) return value_size(argv[2]);
  std::fprintf(stderr, "usage: registry_store_helper read|write|write-many|lock ...\n");
  return 2;
}

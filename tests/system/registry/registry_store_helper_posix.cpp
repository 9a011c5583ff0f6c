// Another process for the registry store tests:
//   read <path>                      the value's status and bytes
//   write <path> <text>              a REG_SZ value; its status
//   write-many <key path> <tag> <n>  n numbers <tag>0 ... in one key; failures
//   lock <store file>                holds an exclusive transaction on the
//                                    store until its standard input closes
#include "system/registry/registry.h"

#include <sqlite3.h>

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
    if (!idmint::registry_write_dword(path.c_str(), static_cast<std::uint32_t>(i))) ++failures;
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

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "read" && argc == 3) return read_value(argv[2]);
  if (verb == "write" && argc == 4) return write_value(argv[2], argv[3]);
  if (verb == "write-many" && argc == 5) return write_many(argv[2], argv[3], std::atoi(argv[4]));
  if (verb == "lock" && argc == 3) return hold_lock(argv[2]);
  std::fprintf(stderr, "usage: registry_store_helper read|write|write-many|lock ...\n");
  return 2;
}

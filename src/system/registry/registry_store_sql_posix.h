// SQLite helpers of the registry stores: statuses as a Windows caller sees
// them, prepared statements and transactions that clean up on every way out,
// and the bound on the work of each statement.
#pragma once

#include "runtime/allocation.h"
#include "platform/system_types.h"

#include <sqlite3.h>

#include <cstdint>

namespace idmint::posix::store_sql {

DWORD status_from_errno(int error);
DWORD status_from_sqlite(sqlite3* db, int code);

// The name of a VFS that reads a database from a descriptor of ours,
// "/proc/self/fd/<n>" (read-only, immutable, taking no lock and opening no
// other file by name), or null when it cannot be had. SQLite's own VFS would
// read that link and open whatever file has its path by then, or nothing
// once the file was renamed over.
const char* descriptor_vfs();

// Every statement may run this many virtual machine steps, thousands of
// times what any statement of ours needs on a store of ours; a statement
// that runs longer is interrupted and its store counts as foreign.
inline constexpr int work_check_interval = 1000;
inline constexpr int work_checks_per_statement = 10000;
// Installs the bound on a connection; `bounded` false lifts it (for the
// whole-store checks and copies, which run on a schema already known).
void bound_work(sqlite3* db, bool bounded);
// Starts the count of the next statement on this thread.
void start_work();

// A prepared statement, finalised on every way out.
class statement {
 public:
  statement(sqlite3* db, const char* sql);
  ~statement() { sqlite3_finalize(stmt_); }
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;

  bool ok() const { return code_ == SQLITE_OK; }
  DWORD status() const { return status_from_sqlite(db_, code_); }

  void bind(int index, std::int64_t value) { keep(sqlite3_bind_int64(stmt_, index, value)); }
  void bind_text(int index, const narrow_string& text);
  void bind_blob(int index, const narrow_string& bytes);
  // SQLITE_ROW, SQLITE_DONE or an error code, which sticks.
  int step();
  std::int64_t column_int(int index) { return sqlite3_column_int64(stmt_, index); }
  narrow_string column_bytes(int index);
  // Null-safe text of a column, compared as bytes.
  bool column_equals(int index, const char* text);

 private:
  void keep(int code) {
    if (code_ == SQLITE_OK) code_ = code;
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int code_;
};

DWORD execute(sqlite3* db, const char* sql);

// A write transaction, rolled back unless committed.
class transaction {
 public:
  explicit transaction(sqlite3* db) : db_(db) { status_ = execute(db, "BEGIN IMMEDIATE"); }
  ~transaction() {
    if (status_ == ERROR_SUCCESS && !committed_) execute(db_, "ROLLBACK");
  }
  transaction(const transaction&) = delete;
  transaction& operator=(const transaction&) = delete;
  DWORD status() const { return status_; }
  DWORD commit() {
    const DWORD status = execute(db_, "COMMIT");
    committed_ = status == ERROR_SUCCESS;
    return status;
  }

 private:
  sqlite3* db_;
  DWORD status_;
  bool committed_ = false;
};

}  // namespace idmint::posix::store_sql

/*
 * Turns SQLite and errno results into Windows statuses, and runs SQL under a limit on its work. A
 * statement keeps its first error from preparing or binding, so a caller can bind everything and
 * look only at what step returns. The limit rests on a per-thread count, raised by the progress
 * handler and zeroed before each prepare, step and execute; it holds only on connections where
 * bound_work installed the handler.
 */
#include "system/registry/registry_store_sql_posix.h"

#include <cerrno>
#include <cstring>

namespace idmint::posix::store_sql {
namespace {

// Connections are used by one thread at a time, and a statement runs on the
// thread that steps it: the count of the running statement is the thread's.
thread_local int work_checks = 0;

// A nonzero return makes SQLite end the statement with SQLITE_INTERRUPT. With a call about every
// 1000 steps, call 10001 is the first to do so, after some ten million steps.
int stop_runaway(void*) {
  return ++work_checks > work_checks_per_statement ? 1 : 0;
}

}  // namespace

DWORD status_from_errno(int error) {
  switch (error) {
    // Lets publish() pass its error variable on whether or not a step failed.
    case 0:
      return ERROR_SUCCESS;
    case EACCES:
    case EPERM:
    case EROFS:
    // What openat with O_NOFOLLOW gives when the name is a symbolic link.
    case ELOOP:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

DWORD status_from_sqlite(sqlite3* db, int code) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
  // SQLITE_BUSY.
  switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_LOCK_VIOLATION;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_INTERRUPT:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
      const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
      if (error == EACCES || error == EPERM || error == EROFS) return ERROR_ACCESS_DENIED;
      if (error == ENOSPC || error == EDQUOT) return ERROR_DISK_FULL;
      return ERROR_REGISTRY_IO_FAILED;
    }
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

void bound_work(sqlite3* db, bool bounded) {
  sqlite3_progress_handler(db, bounded ? work_check_interval : 0, bounded ? stop_runaway : nullptr,
                           nullptr);
}

void start_work() {
  work_checks = 0;
}

statement::statement(sqlite3* db, const char* sql) : db_(db) {
  start_work();
  code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
}

void statement::bind_text(int index, const narrow_string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as a folded name may end
  // before step runs.
  keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                         SQLITE_TRANSIENT));
}

void statement::bind_blob(int index, const narrow_string& bytes) {
  // Checked before the cast to int below, which could not hold a larger size.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return keep(SQLITE_TOOBIG);
  keep(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                         SQLITE_TRANSIENT));
}

int statement::step() {
  // After a failed prepare or bind nothing runs, so no statement executes with a parameter left
  // NULL.
  if (code_ != SQLITE_OK && code_ != SQLITE_ROW && code_ != SQLITE_DONE) return code_;
  start_work();
  code_ = sqlite3_step(stmt_);
  return code_;
}

narrow_string statement::column_bytes(int index) {
  const void* bytes = sqlite3_column_blob(stmt_, index);
  const int size = sqlite3_column_bytes(stmt_, index);
  // SQL NULL and a blob of no bytes both come back as an empty string.
  if (bytes == nullptr || size <= 0) return narrow_string();
  return narrow_string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool statement::column_equals(int index, const char* text) {
  const unsigned char* value = sqlite3_column_text(stmt_, index);
  if (value == nullptr || text == nullptr) return value == nullptr && text == nullptr;
  return std::strcmp(reinterpret_cast<const char*>(value), text) == 0;
}

DWORD execute(sqlite3* db, const char* sql) {
  // One count covers the whole text, even if it holds several statements.
  start_work();
  return status_from_sqlite(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

}  // namespace idmint::posix::store_sql

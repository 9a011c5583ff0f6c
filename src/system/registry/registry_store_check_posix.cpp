// Whether an opened store is one of ours and whole: its schema exactly the one
// we create (a view, a trigger or any other object makes it foreign), its
// pages checked once per file and process; and the schema of a new store.
#include "system/registry/registry_store_posix.h"
#include "system/registry/registry_store_sql_posix.h"

#include <cstddef>
#include <mutex>

namespace idmint::posix {
namespace {

using store_sql::execute;
using store_sql::statement;

constexpr int store_application_id = 0x69645247;  // "idRG"
constexpr std::int64_t first_root_id = 1;
constexpr std::int64_t last_root_id = 7;

const char* const key_table =
    "CREATE TABLE registry_key(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded))";
const char* const value_table =
    "CREATE TABLE registry_value(key INTEGER NOT NULL, name TEXT NOT NULL,"
    " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " PRIMARY KEY(key, folded)) WITHOUT ROWID";

// sqlite_schema as those two statements leave it, in the order of names.
struct schema_row {
  const char* type;
  const char* name;
  const char* table;
  const char* sql;
};
const schema_row our_schema[] = {
    {"table", "registry_key", "registry_key", key_table},
    {"table", "registry_value", "registry_value", value_table},
    {"index", "sqlite_autoindex_registry_key_1", "registry_key", nullptr},
};

// Store files found whole in this process, by device, inode and the inode's
// generation (a file made later may get the number of one removed);
// forgotten after an error, so that the next opening checks again.
struct checked_file {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t generation = 0;
};
constexpr std::size_t checked_capacity = 16;
std::mutex checked_lock;
checked_file checked_files[checked_capacity];
std::size_t next_checked = 0;

bool same_file(const checked_file& a, const checked_file& b) {
  return a.inode == b.inode && a.device == b.device && a.generation == b.generation;
}

bool was_checked(const checked_file& checked) {
  const std::lock_guard<std::mutex> hold(checked_lock);
  for (const checked_file& file : checked_files) {
    if (same_file(file, checked) && checked.inode != 0) return true;
  }
  return false;
}

void remember_checked(const checked_file& checked) {
  const std::lock_guard<std::mutex> hold(checked_lock);
  checked_files[next_checked] = checked;
  next_checked = (next_checked + 1) % checked_capacity;
}

void forget_checked(const checked_file& checked) {
  const std::lock_guard<std::mutex> hold(checked_lock);
  for (checked_file& file : checked_files) {
    if (same_file(file, checked)) file = checked_file();
  }
}

// Ours, empty (a new file: no object and no mark), or foreign.
DWORD schema_state(sqlite3* db, bool& empty) {
  statement mark(db, "PRAGMA application_id");
  if (!mark.ok()) return mark.status();
  if (mark.step() != SQLITE_ROW) return mark.status();
  const std::int64_t id = mark.column_int(0);
  statement rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
  if (!rows.ok()) return rows.status();
  std::size_t count = 0;
  int code;
  while ((code = rows.step()) == SQLITE_ROW) {
    if (count == sizeof our_schema / sizeof our_schema[0]) return ERROR_REGISTRY_CORRUPT;
    const schema_row& row = our_schema[count++];
    if (!rows.column_equals(0, row.type) || !rows.column_equals(1, row.name) ||
        !rows.column_equals(2, row.table) || !rows.column_equals(3, row.sql)) {
      return ERROR_REGISTRY_CORRUPT;
    }
  }
  if (code != SQLITE_DONE) return rows.status();
  empty = count == 0 && id == 0;
  if (empty) return ERROR_SUCCESS;
  return id == store_application_id && count == sizeof our_schema / sizeof our_schema[0]
             ? ERROR_SUCCESS
             : ERROR_REGISTRY_CORRUPT;
}

}  // namespace

DWORD registry_store::noted(DWORD status) {
  if (status == ERROR_REGISTRY_CORRUPT || status == ERROR_REGISTRY_IO_FAILED) {
    forget_checked({device_, inode_, generation_});
  }
  return status;
}

DWORD registry_store::check_store(bool& empty) {
  const DWORD status = schema_state(db_, empty);
  if (status != ERROR_SUCCESS || empty || was_checked({device_, inode_, generation_}))
    return status;
  // Its own statement bound cannot hold a check of every page; the schema
  // is ours, so the check is as long as the file.
  store_sql::bound_work(db_, false);
  statement check(db_, "PRAGMA integrity_check(1)");
  const int code = check.step();
  const bool whole = code == SQLITE_ROW && check.column_equals(0, "ok");
  store_sql::bound_work(db_, true);
  if (code != SQLITE_ROW) return check.status();
  if (!whole) return ERROR_REGISTRY_CORRUPT;
  remember_checked({device_, inode_, generation_});
  return ERROR_SUCCESS;
}

// An empty store gets the schema when it is opened for writing, inside the
// transaction that checks it is still empty.
DWORD registry_store::prepare_schema(bool write, bool empty) {
  if (!empty) return ERROR_SUCCESS;
  if (!write) {
    empty_ = true;
    return ERROR_SUCCESS;
  }
  // The switch to the journal needs the new store alone, and SQLite answers
  // busy at once rather than wait: another connection making the same store
  // at the same moment is waited for as long as a lock would be.
  DWORD status = execute(db_, "PRAGMA journal_mode=WAL");
  for (int waited = 0; status == ERROR_LOCK_VIOLATION && waited < registry_busy_timeout_ms;
       waited += 5) {
    sqlite3_sleep(5);
    status = execute(db_, "PRAGMA journal_mode=WAL");
  }
  if (status != ERROR_SUCCESS) return status;
  store_sql::transaction change(db_);
  if (change.status() != ERROR_SUCCESS) return change.status();
  status = schema_state(db_, empty);
  if (status != ERROR_SUCCESS || !empty) return status;
  for (const char* sql : {key_table, value_table, "PRAGMA application_id=1768182343"}) {
    status = execute(db_, sql);
    if (status != ERROR_SUCCESS) return status;
  }
  for (std::int64_t id = first_root_id; id <= last_root_id; ++id) {
    statement root(db_, "INSERT INTO registry_key(id, parent, name, folded) VALUES(?1, 0, ?2, ?2)");
    root.bind(1, id);
    root.bind_text(2, narrow_string(1, static_cast<char>('0' + id)));
    if (root.step() != SQLITE_DONE) return root.status();
  }
  return change.commit();
}

}  // namespace idmint::posix

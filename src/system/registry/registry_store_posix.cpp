// The SQLite stores behind the registry stand-ins; see the header for where
// they live and what they promise.
//
// Schema: registry_key(id, parent, name, folded) with the six roots as rows 1
// to 7 under parent 0, and registry_value(key, name, folded, type, data); the
// folded columns are the comparison forms, unique within their parent. The
// database's application_id marks a store of ours: a file with tables but
// another mark is foreign and counts as damaged.
//
// Every SQL text is fixed; names and data are bound as parameters.
#include "system/registry/registry_store_posix.h"

#include "system/registry/registry_name_case.h"
#include "text/utf/utf_conversion.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace idmint::posix {
namespace {

// prepare_schema writes this same number as decimal text, 1768182343. The two must change
// together, or a store made by this code is refused as foreign when it is next opened.
constexpr int store_application_id = 0x69645247;  // "idRG"
constexpr std::int64_t first_root_id = 1;
constexpr std::int64_t last_root_id = 7;

const char* const machine_store_default = "/var/lib/idmint-registry/machine.sqlite3";
const char* const user_store_below_data_home = "/idmint/registry.sqlite3";

// EROFS and ELOOP count as denied access: the first is a file system that takes no writes, the
// second is what O_NOFOLLOW reports for a link. Errors without a case of their own become an I/O
// failure.
DWORD status_from_errno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case EACCES:
    case EPERM:
    case EROFS:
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
  // The low byte is the primary result code; extended codes, which open() switches on, keep their
  // detail above it. SQLITE_IOERR_READ is 266, and 266 & 0xFF is 10, SQLITE_IOERR.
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
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
      // These two codes do not tell a full disk or missing rights from a broken device, so the
      // system's own error decides. It belongs to the connection's latest failure, so the status
      // has to be taken before db is used again.
      const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
      if (error == EACCES || error == EPERM || error == EROFS) return ERROR_ACCESS_DENIED;
      if (error == ENOSPC || error == EDQUOT) return ERROR_DISK_FULL;
      return ERROR_REGISTRY_IO_FAILED;
    }
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// A prepared statement, finalised on every way out.
class statement {
 public:
  statement(sqlite3* db, const char* sql) : db_(db) {
    // When preparing fails, stmt_ stays null and code_ holds the reason. Binding and stepping then
    // change nothing, so a caller may skip ok() and look only at the result of step().
    code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~statement() { sqlite3_finalize(stmt_); }
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;

  bool ok() const { return code_ == SQLITE_OK; }
  DWORD status() const { return status_from_sqlite(db_, code_); }

  // Parameter numbers start at 1, while the column numbers of the readers below start at 0.
  void bind(int index, std::int64_t value) { keep(sqlite3_bind_int64(stmt_, index, value)); }
  void bind_text(int index, const narrow_string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers pass temporaries, such
    // as a freshly folded name, that are gone before step() runs.
    keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT));
  }
  void bind_blob(int index, const narrow_string& bytes) {
    // SQLite takes the length as an int, so a larger size would turn into a wrong or negative one.
    // The error is kept like a failed bind, and the caller gets ERROR_INVALID_PARAMETER from
    // status().
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return keep(SQLITE_TOOBIG);
    keep(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                           SQLITE_TRANSIENT));
  }
  // SQLITE_ROW, SQLITE_DONE or an error code, which sticks.
  int step() {
    // A failed prepare or bind is reported here instead of running the statement with a parameter
    // missing, which SQLite would read as NULL.
    if (code_ != SQLITE_OK && code_ != SQLITE_ROW && code_ != SQLITE_DONE) return code_;
    code_ = sqlite3_step(stmt_);
    return code_;
  }
  std::int64_t column_int(int index) { return sqlite3_column_int64(stmt_, index); }
  narrow_string column_bytes(int index) {
    // The blob is fetched before its size, the order in which SQLite keeps the pointer valid. A
    // blob of no bytes comes back as a null pointer, so it and NULL both give an empty string.
    const void* bytes = sqlite3_column_blob(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    if (bytes == nullptr || size <= 0) return narrow_string();
    return narrow_string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
  }

 private:
  void keep(int code) {
    // The first error wins: a later bind that succeeds must not hide it.
    if (code_ == SQLITE_OK) code_ = code;
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int code_;
};

DWORD execute(sqlite3* db, const char* sql) {
  // sqlite3_exec runs the statements of a text in turn and stops at the first that fails, leaving
  // the earlier ones done. Texts that must take effect as a whole therefore need a transaction
  // around them.
  return status_from_sqlite(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// A write transaction, rolled back unless committed.
class transaction {
 public:
  // IMMEDIATE takes the write lock at once, not at the first write. What is read inside the
  // transaction therefore still holds when the writes based on it are made, with no other
  // connection writing in between.
  explicit transaction(sqlite3* db) : db_(db) { status_ = execute(db, "BEGIN IMMEDIATE"); }
  ~transaction() {
    // Without a successful BEGIN there is nothing to roll back. A COMMIT that failed, for instance
    // because the store was busy, leaves committed_ false and is undone here.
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

// Folders up to the file's own, created with mode where missing.
DWORD make_parent_folders(const narrow_string& path, mode_t mode) {
  // The search starts past the leading slash, and the text after the last slash is left alone:
  // "/a/b/c.db" makes "/a" and then "/a/b". Folders that exist keep the mode they have.
  for (std::size_t slash = path.find('/', 1); slash != narrow_string::npos;
       slash = path.find('/', slash + 1)) {
    const narrow_string folder(path, 0, slash);
    if (::mkdir(folder.c_str(), mode) == 0) {
      // The process's umask must not take the readers' rights away.
      if (::chmod(folder.c_str(), mode) != 0) return status_from_errno(errno);
    } else if (errno != EEXIST) {
      return status_from_errno(errno);
    }
  }
  return ERROR_SUCCESS;
}

// Our own empty file with the store's mode, unless one is there already; the
// opening that follows checks what is there.
DWORD create_store_file(const narrow_string& path, registry_store_kind kind) {
  const bool user = kind == registry_store_kind::user;
  const DWORD status = make_parent_folders(path, user ? 0700 : 0755);
  if (status != ERROR_SUCCESS) return status;
  const mode_t mode = user ? 0600 : 0644;
  // O_EXCL leaves an existing store untouched, and makes the call fail on a link even if its
  // target is missing. That too is EEXIST, and so success here; check_store_file then refuses the
  // link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST ? ERROR_SUCCESS : status_from_errno(errno);
  // The umask may have taken bits from the mode given to open, so it is set again on the
  // descriptor. The error is saved before close can overwrite errno.
  const bool moded = ::fchmod(fd, mode) == 0;
  const int error = errno;
  ::close(fd);
  return moded ? ERROR_SUCCESS : status_from_errno(error);
}

// The store's path names a regular file (never followed if it is a link, and
// never waited on if it is a pipe); ENOENT when there is none.
int check_store_file(const narrow_string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  // Anything opened that is not a regular file, such as a folder, a pipe or a device, is reported
  // as EACCES, which open() turns into denied access.
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
  ::close(fd);
  return error;
}

bool absolute_variable(const char* name, narrow_string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] != '/') return false;
  value.assign(text);
  return true;
}

bool home_folder(narrow_string& home) {
  if (absolute_variable("HOME", home)) return true;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // The strings of the entry lie in buffer, which ends with this function, so the folder is copied
  // out before returning. The effective user is asked for, the one whose rights file access uses.
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return false;
  }
  home.assign(found->pw_dir);
  return true;
}

}  // namespace

bool registry_store_of_root(HKEY root, registry_store_kind& kind, std::int64_t& root_id) {
  const auto code = reinterpret_cast<std::intptr_t>(root);
  if (code < static_cast<LONG>(0x80000000u) || code > static_cast<LONG>(0x80000006u) ||
      code == static_cast<LONG>(0x80000004u)) {
    return false;
  }
  // The low digit of the handle plus one is the root's row: 0x80000002 gives 3, and 0x80000006
  // gives 7, the last row prepare_schema inserts.
  root_id = (code & 0xF) + 1;
  kind = root == HKEY_CURRENT_USER ? registry_store_kind::user : registry_store_kind::machine;
  return true;
}

DWORD registry_store_path(registry_store_kind kind, narrow_string& path) {
  try {
    if (kind == registry_store_kind::machine) {
      if (!absolute_variable("IDMINT_MACHINE_REGISTRY", path)) path.assign(machine_store_default);
      return ERROR_SUCCESS;
    }
    // The variable names the store file itself, while XDG_DATA_HOME and the home folder only give
    // the base below which it lies. With HOME as "/home/u" the path ends up as
    // "/home/u/.local/share/idmint/registry.sqlite3".
    if (absolute_variable("IDMINT_USER_REGISTRY", path)) return ERROR_SUCCESS;
    narrow_string base;
    if (!absolute_variable("XDG_DATA_HOME", base)) {
      if (!home_folder(base)) return ERROR_PATH_NOT_FOUND;
      base.append("/.local/share");
    }
    path = base + user_store_below_data_home;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

narrow_string registry_folded_name(const narrow_string& name) {
  wide_string units = utf8_to_utf16(name.c_str());
  // Each UTF-16 unit is mapped by itself, so the two halves of a surrogate pair are looked up
  // separately. Stored folded columns and later lookups both depend on this mapping: if it
  // changes, names already stored may no longer be found.
  for (wide_char& unit : units) unit = registry_upper_case(unit);
  return utf16_to_utf8(units.c_str());
}

registry_store::~registry_store() {
  // Closing a null handle does nothing. A handle from a failed sqlite3_open_v2 must be closed as
  // well, which is why open() can return early without cleaning up.
  sqlite3_close_v2(db_);
}

DWORD registry_store::open(const narrow_string& path, registry_store_kind kind, bool write) {
  if (write) {
    const DWORD status = create_store_file(path, kind);
    if (status != ERROR_SUCCESS) return status;
  }
  const int error = check_store_file(path);
  if (error == ENOENT && !write) {
    empty_ = true;  // nothing written yet: every key but the root is missing
    return ERROR_SUCCESS;
  }
  if (error != 0) return error == ELOOP ? ERROR_ACCESS_DENIED : status_from_errno(error);

  // SQLITE_OPEN_CREATE is left out: the file has been made above with its own mode, and SQLite
  // must not make one with another. FULLMUTEX lets threads share the connection.
  const int flags = (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW |
                    SQLITE_OPEN_FULLMUTEX;
  int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK)
    return db_ == nullptr ? ERROR_NOT_ENOUGH_MEMORY : status_from_sqlite(db_, code);
  sqlite3_extended_result_codes(db_, 1);
  // Set before the first statement, so that the checks and the schema below also wait for a lock
  // instead of failing at once.
  sqlite3_busy_timeout(db_, registry_busy_timeout_ms);
  // Defensive mode refuses SQL that can damage the file directly, such as writes to the schema
  // table. The next setting keeps a schema read from the file from calling functions not marked as
  // harmless.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // The journal files stay when the last connection closes, so that readers
  // who may not create files beside the store can still open it.
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  if (write) {
    // SQLite may open a file read-only although writing was asked for, and still report success.
    // Asking here gives the refusal now rather than at the first write.
    if (sqlite3_db_readonly(db_, "main") == 1) return ERROR_ACCESS_DENIED;
    // The journal is emptied when the last writer closes, so that between
    // uses the store is the one file and a damaged file is seen as damaged.
    const DWORD status = execute(db_, "PRAGMA synchronous=FULL; PRAGMA journal_size_limit=0");
    if (status != ERROR_SUCCESS) return status;
  }

  {
    // A whole store answers with the single row "ok", a damaged one with its first problem. The
    // block finalises the statement before prepare_schema, since the journal mode cannot change
    // while a read is still open.
    statement check(db_, "PRAGMA quick_check(1)");
    if (!check.ok()) return check.status();
    code = check.step();
    if (code != SQLITE_ROW) return status_from_sqlite(db_, code);
    if (check.column_bytes(0) != "ok") return ERROR_REGISTRY_CORRUPT;
  }
  const DWORD status = prepare_schema(write);
  // Set only once the schema is known to be ours or has been committed, so a failed open does not
  // leave the store marked writable.
  writable_ = write && status == ERROR_SUCCESS;
  return status;
}

// Ours, empty (a new file), or foreign; an empty store gets the schema when
// it is opened for writing, inside the transaction that checks it is empty.
DWORD registry_store::prepare_schema(bool write) {
  // Runs twice, before and inside the transaction. A new file has count 0 and mark 0 and is empty;
  // a store made below has the mark and three objects, its two tables and one automatic index.
  // Tables with mark 0, or the mark without tables, count as damaged.
  auto schema_state = [this](bool& empty) -> DWORD {
    statement tables(db_, "SELECT count(*) FROM sqlite_schema");
    statement mark(db_, "PRAGMA application_id");
    if (!tables.ok()) return tables.status();
    if (!mark.ok()) return mark.status();
    if (tables.step() != SQLITE_ROW) return tables.status();
    if (mark.step() != SQLITE_ROW) return mark.status();
    const std::int64_t count = tables.column_int(0);
    const std::int64_t id = mark.column_int(0);
    empty = count == 0 && id == 0;
    if (empty) return ERROR_SUCCESS;
    return id == store_application_id && count >= 2 ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
  };
  bool empty = false;
  DWORD status = schema_state(empty);
  if (status != ERROR_SUCCESS || !empty) return status;
  if (!write) {
    // The tables do not exist yet, so find_key and get_value test this flag and answer "not found"
    // without running a query.
    empty_ = true;
    return ERROR_SUCCESS;
  }
  // Comes before BEGIN because SQLite cannot switch to WAL inside a transaction. The mode is
  // stored in the file, so later connections find it set.
  status = execute(db_, "PRAGMA journal_mode=WAL");
  if (status != ERROR_SUCCESS) return status;
  transaction change(db_);
  if (change.status() != ERROR_SUCCESS) return change.status();
  // Another process may have made the schema since the first look. Then the store is no longer
  // empty, success is returned, and the transaction rolls back with nothing changed.
  status = schema_state(empty);
  if (status != ERROR_SUCCESS || !empty) return status;
  // The mark is written in the same transaction as the tables, so an interruption leaves an empty
  // store and not one that counts as foreign.
  status = execute(db_,
                   "CREATE TABLE registry_key(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
                   " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
                   "CREATE TABLE registry_value(key INTEGER NOT NULL, name TEXT NOT NULL,"
                   " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                   " PRIMARY KEY(key, folded)) WITHOUT ROWID;"
                   "PRAGMA application_id=1768182343;");
  if (status != ERROR_SUCCESS) return status;
  for (std::int64_t id = first_root_id; id <= last_root_id; ++id) {
    statement root(db_, "INSERT INTO registry_key(id, parent, name, folded) VALUES(?1, 0, ?2, ?2)");
    root.bind(1, id);
    // The digit is both name and folded form: row 3 is called "3". One character is enough up to
    // 9. Later keys get the highest id plus one, so the first key made under a root is row 8.
    root.bind_text(2, narrow_string(1, static_cast<char>('0' + id)));
    if (root.step() != SQLITE_DONE) return root.status();
  }
  return change.commit();
}

DWORD registry_store::find_key(std::int64_t parent, const module_vector<narrow_string>& names,
                               std::int64_t& key) {
  // No names means the parent itself, which is answered without a query and therefore also for a
  // store that is still empty.
  if (names.empty()) {
    key = parent;
    return ERROR_SUCCESS;
  }
  if (empty_) return ERROR_FILE_NOT_FOUND;
  try {
    std::int64_t current = parent;
    for (const narrow_string& name : names) {
      statement find(db_, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      find.bind(1, current);
      find.bind_text(2, registry_folded_name(name));
      const int code = find.step();
      if (code == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
      if (code != SQLITE_ROW) return find.status();
      // The row found becomes the parent of the next name: for two names below root 2, the first
      // is sought under 2 and the second under the id just found. The caller's key is set only
      // when the whole path exists.
      current = find.column_int(0);
    }
    key = current;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD registry_store::create_key(std::int64_t parent, const module_vector<narrow_string>& names,
                                 std::int64_t& key, bool& created) {
  created = false;
  if (names.empty()) {
    key = parent;
    return ERROR_SUCCESS;
  }
  try {
    // The whole path is made in one transaction: if a later name fails, the keys inserted for
    // earlier ones are rolled back. Holding the write lock also keeps another process from adding
    // the same key between the search and the insert.
    transaction change(db_);
    if (change.status() != ERROR_SUCCESS) return change.status();
    std::int64_t current = parent;
    bool made = false;
    for (const narrow_string& name : names) {
      const narrow_string folded = registry_folded_name(name);
      statement find(db_, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      find.bind(1, current);
      find.bind_text(2, folded);
      const int code = find.step();
      if (code == SQLITE_ROW) {
        current = find.column_int(0);
        // Only the last name decides what the caller is told: created is true if that key was
        // inserted, whether or not its parents existed.
        made = false;
        continue;
      }
      if (code != SQLITE_DONE) return find.status();
      statement insert(db_, "INSERT INTO registry_key(parent, name, folded) VALUES(?1, ?2, ?3)");
      insert.bind(1, current);
      insert.bind_text(2, name);
      insert.bind_text(3, folded);
      if (insert.step() != SQLITE_DONE) return insert.status();
      // This is the id of the connection's latest insert, so no other insert may come between it
      // and the one above.
      current = sqlite3_last_insert_rowid(db_);
      made = true;
    }
    const DWORD status = change.commit();
    if (status != ERROR_SUCCESS) return status;
    // Both results are handed out after the commit, so the caller gets no id of a row that was
    // rolled back.
    key = current;
    created = made;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD registry_store::get_value(std::int64_t key, const narrow_string& name, DWORD& type,
                                narrow_string& data) {
  if (empty_) return ERROR_FILE_NOT_FOUND;
  try {
    statement find(db_, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2");
    find.bind(1, key);
    find.bind_text(2, registry_folded_name(name));
    const int code = find.step();
    if (code == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (code != SQLITE_ROW) return find.status();
    // The type was stored as a 64-bit number, so the full unsigned range of a DWORD comes back
    // unchanged. On failure neither type nor data is written.
    type = static_cast<DWORD>(find.column_int(0));
    data = find.column_bytes(1);
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// One statement, so one transaction: the value is there entirely or not at
// all. A value set again keeps the case of its first name, as on Windows.
DWORD registry_store::set_value(std::int64_t key, const narrow_string& name, DWORD type,
                                const narrow_string& data) {
  try {
    // The conflict is on the primary key, the key with the folded name. The update sets type and
    // data but not name: a value first stored as "Path" and set again as "PATH" stays one row
    // named "Path".
    statement set(db_,
                  "INSERT INTO registry_value(key, name, folded, type, data)"
                  " VALUES(?1, ?2, ?3, ?4, ?5)"
                  " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type,"
                  " data = excluded.data");
    set.bind(1, key);
    set.bind_text(2, name);
    set.bind_text(3, registry_folded_name(name));
    set.bind(4, static_cast<std::int64_t>(type));
    set.bind_blob(5, data);
    if (set.step() != SQLITE_DONE) return set.status();
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace idmint::posix

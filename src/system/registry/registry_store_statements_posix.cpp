// The statements on keys and values of an open store. Every SQL text is
// fixed; names and data are bound as parameters.
//
// Schema: registry_key(id, parent, name, folded) with the six roots as rows 1
// to 7 under parent 0, and registry_value(key, name, folded, type, data); the
// folded columns are the comparison forms, unique within their parent.
#include "system/registry/registry_store_posix.h"
#include "system/registry/registry_store_sql_posix.h"

#include "system/registry/registry_name_case.h"
#include "text/utf/utf_conversion.h"

#include <new>

namespace idmint::posix {

using store_sql::statement;

narrow_string registry_folded_name(const narrow_string& name) {
  wide_string units = utf8_to_utf16(name.c_str());
  for (wide_char& unit : units) unit = registry_upper_case(unit);
  return utf16_to_utf8(units.c_str());
}

namespace {

// A lookup by parent (?1) and name (?2): ERROR_SUCCESS on its row,
// ERROR_FILE_NOT_FOUND without one, or the statement's status.
DWORD look_up(statement& find, std::int64_t parent, const narrow_string& name) {
  find.bind(1, parent);
  find.bind_text(2, registry_folded_name(name));
  const int code = find.step();
  if (code == SQLITE_ROW) return ERROR_SUCCESS;
  return code == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : find.status();
}

}  // namespace

DWORD registry_store::find_key(std::int64_t parent, const module_vector<narrow_string>& names,
                               std::int64_t& key) {
  if (names.empty()) {
    key = parent;
    return ERROR_SUCCESS;
  }
  if (empty_) return ERROR_FILE_NOT_FOUND;
  try {
    std::int64_t current = parent;
    for (const narrow_string& name : names) {
      statement find(db_, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      const DWORD status = look_up(find, current, name);
      if (status != ERROR_SUCCESS) return noted(status);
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
    std::int64_t current = parent;
    bool made = false;
    bool changed = false;
    {
      store_sql::transaction change(db_);
      if (change.status() != ERROR_SUCCESS) return noted(change.status());
      for (const narrow_string& name : names) {
        const narrow_string folded = registry_folded_name(name);
        statement find(db_, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
        find.bind(1, current);
        find.bind_text(2, folded);
        const int code = find.step();
        if (code == SQLITE_ROW) {
          current = find.column_int(0);
          made = false;
          continue;
        }
        if (code != SQLITE_DONE) return noted(find.status());
        statement insert(db_, "INSERT INTO registry_key(parent, name, folded) VALUES(?1, ?2, ?3)");
        insert.bind(1, current);
        insert.bind_text(2, name);
        insert.bind_text(3, folded);
        if (insert.step() != SQLITE_DONE) return noted(insert.status());
        current = sqlite3_last_insert_rowid(db_);
        made = true;
        changed = true;
      }
      const DWORD status = change.commit();
      if (status != ERROR_SUCCESS) return noted(status);
    }
    key = current;
    created = made;
    return changed ? publish() : ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD registry_store::get_value(std::int64_t key, const narrow_string& name, DWORD& type,
                                narrow_string& data) {
  if (empty_) return ERROR_FILE_NOT_FOUND;
  try {
    statement find(db_, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2");
    const DWORD status = look_up(find, key, name);
    if (status != ERROR_SUCCESS) return noted(status);
    type = static_cast<DWORD>(find.column_int(0));
    data = find.column_bytes(1);
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// length() of a blob reads the size from the record's header, never its
// pages of data.
DWORD registry_store::value_size(std::int64_t key, const narrow_string& name, DWORD& type,
                                 std::uint64_t& size) {
  if (empty_) return ERROR_FILE_NOT_FOUND;
  try {
    statement find(db_,
                   "SELECT type, length(data) FROM registry_value WHERE key = ?1 AND folded = ?2");
    const DWORD status = look_up(find, key, name);
    if (status != ERROR_SUCCESS) return noted(status);
    type = static_cast<DWORD>(find.column_int(0));
    size = static_cast<std::uint64_t>(find.column_int(1));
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
    {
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
      if (set.step() != SQLITE_DONE) return noted(set.status());
    }
    return publish();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace idmint::posix

// The registry on POSIX: a hierarchical store of keys with typed values, kept
// in SQLite databases.
//
// HKEY_CURRENT_USER lives in a store of the effective user's own:
// $IDMINT_USER_REGISTRY when it is an absolute path, else
// $XDG_DATA_HOME/idmint/registry.sqlite3 (XDG_DATA_HOME only when absolute),
// else ~/.local/share/idmint/registry.sqlite3; created with mode 0600 in
// folders of mode 0700. It is used only when it and its folder belong to the
// effective user and no other account may write them, and no other account
// can change a folder on the way: otherwise ERROR_ACCESS_DENIED.
//
// The other five roots share one machine-wide store, $IDMINT_MACHINE_REGISTRY
// when it is an absolute path, else /var/lib/idmint-registry/machine.sqlite3:
// the copy every account reads. Its writer is the owner of its folder (root,
// for the default place), as only administrators write HKEY_LOCAL_MACHINE on
// Windows; the writer keeps the working store in `<name>.writer/<name>`
// beside it, a folder of mode 0700, and after each change it commits
// replaces the readers' copy with a complete new one (mode 0644). Readers
// read that copy as an immutable file through the descriptor they opened and
// checked: they take no lock and make no file, so no account can make
// another wait, a copy published meanwhile never takes the one being opened
// away, and a writer killed at any point leaves the last copy it published.
// A write by another account gives ERROR_ACCESS_DENIED, and so does any use
// of a store whose folder others may write or that lies below a folder
// another account can change: the copy in it could be theirs.
//
// Keys and value names compare without regard to case (each UTF-16 unit
// upper-cased by the registry's own table, registry_name_case.h) and keep the
// case they were created with. Data are kept byte for byte with their type; text types
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are kept in UTF-16, as Windows keeps
// them, and the narrow calls convert from and to UTF-8.
//
// Every change is one transaction in a WAL journal with full synchronisation,
// so a crash loses nothing committed and never leaves half a key; several
// processes of the writer read and write at once, a writer waiting up to
// registry_busy_timeout_ms for another. A store that stays locked gives
// ERROR_LOCK_VIOLATION; a damaged or foreign one (another schema, a view or
// a trigger, a statement that runs away) gives ERROR_REGISTRY_CORRUPT and is
// never written to or started afresh; PRAGMA integrity_check runs once per store
// file and process, and again after an error. A link or a file other than a
// regular one at the store's place is refused (ERROR_ACCESS_DENIED) without
// being followed or waited on, and a missing store reads as an empty one.
#pragma once

#include "system/access/safe_paths_posix.h"
#include "platform/system_types.h"
#include "runtime/allocation.h"

#include <cstdint>

struct sqlite3;

namespace idmint::posix {

inline constexpr int registry_busy_timeout_ms = 3000;

// Which store holds a predefined root, and the store's path.
enum class registry_store_kind { user, machine };
bool registry_store_of_root(HKEY root, registry_store_kind& kind, std::int64_t& root_id);
// ERROR_SUCCESS with the path, or ERROR_PATH_NOT_FOUND when the user has no
// home folder to put the store in.
DWORD registry_store_path(registry_store_kind kind, narrow_string& path);
// The writer's working store behind the machine store at `published`.
narrow_string registry_working_store(const narrow_string& published);

// One open connection to a store, for reading or for writing.
class registry_store {
 public:
  registry_store() = default;
  ~registry_store();
  registry_store(const registry_store&) = delete;
  registry_store& operator=(const registry_store&) = delete;

  // ERROR_SUCCESS, or the status a caller sees. A missing store opened for
  // reading gives ERROR_FILE_NOT_FOUND; opened for writing it is created.
  DWORD open(const narrow_string& path, registry_store_kind kind, bool write);
  bool writable() const { return writable_; }

  // Key names are UTF-8, one component each. find gives ERROR_FILE_NOT_FOUND
  // for a missing key; create makes every missing key of the list in one
  // transaction and tells whether the last one is new.
  DWORD find_key(std::int64_t parent, const module_vector<narrow_string>& names, std::int64_t& key);
  DWORD create_key(std::int64_t parent, const module_vector<narrow_string>& names,
                   std::int64_t& key, bool& created);

  // A value by UTF-8 name: its type and data as stored, or its type and the
  // size of its data, which is not read for it.
  DWORD get_value(std::int64_t key, const narrow_string& name, DWORD& type, narrow_string& data);
  DWORD value_size(std::int64_t key, const narrow_string& name, DWORD& type, std::uint64_t& size);
  DWORD set_value(std::int64_t key, const narrow_string& name, DWORD type,
                  const narrow_string& data);

 private:
  DWORD open_user(const narrow_string& path, bool write);
  DWORD open_machine(const narrow_string& path, bool write);
  DWORD open_working(const narrow_string& path, int folder, const narrow_string& leaf, bool write);
  DWORD open_published(int folder, const narrow_string& leaf);
  // By path, or with `vfs` by a URI naming a descriptor of ours.
  DWORD open_database(const char* name, bool write, const char* vfs);
  DWORD check_store(bool& empty);
  DWORD prepare_schema(bool write, bool empty);
  // After a committed change: the readers' copy of a machine store.
  DWORD publish();
  // The status, after forgetting that the store was checked when it failed.
  DWORD noted(DWORD status);

  sqlite3* db_ = nullptr;
  // A store without keys yet (no file, or a new empty one), opened for reading.
  bool empty_ = false;
  bool writable_ = false;
  // The file checked, as the kernel names it (the generation 0 where the
  // file system keeps none).
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::uint64_t generation_ = 0;
  // A machine store's writer: the readers' folder and the working folder,
  // the store's name in both, and the working folder's path.
  unique_fd published_folder_;
  unique_fd working_folder_;
  narrow_string leaf_;
  narrow_string working_path_;
};

// The comparison form of a UTF-8 name: its UTF-16 units upper-cased.
narrow_string registry_folded_name(const narrow_string& name);

}  // namespace idmint::posix

// The shell and file-system services of the shared data folders, on POSIX.
//
// The machine-wide application data folder is $IDMINT_DATA_DIR when that is
// an absolute path, else /var/lib/idmint (the FHS place for a program's
// state); a relative setting would make the identity depend on the working
// folder and is ignored. Installation creates /var/lib/idmint (root:users,
// setgid, the users group's access list; packaging/tmpfiles.d/idmint.conf).
// Like the Windows one it is open to every local account: when the query has
// to create it, it gets the users group's entry of grant_users_access.
//
// Every path is reached through safe_paths_posix, so a link that another
// account planted is never followed. Folders are made with mode 0775, so an
// inherited users entry of the access list keeps its full rights (the mask
// follows the mode's group bits).
#include "system/access/access_rights.h"
#include "system/access/safe_paths_posix.h"
#include "platform/syscalls.h"
#include "system/folders/lexical_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace idmint::posix {
namespace {

constexpr const char* default_data_folder = "/var/lib/idmint";
constexpr mode_t folder_mode = 0775;

bool is_folder(std::string_view path) {
  return open_folder(path).get() >= 0;
}

// The path as Win32 resolves it before any call (lexical_path.h); false when
// memory runs out.
bool resolve_as_windows(const char* path, narrow_string& resolved) {
  try {
    resolved = resolve_dot_segments(path, '/', true);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Makes each missing folder of `path` in turn; true when all of it is a
// folder at the end. A part that exists but is no folder fails.
bool make_folder_chain(std::string_view path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string_view part = path.substr(0, end);
    if (!is_folder(part)) {
      std::string_view leaf;
      const unique_fd parent = open_parent(part, leaf);
      const narrow_string name(leaf.data(), leaf.size());
      if (parent.get() < 0 ||
          (::mkdirat(parent.get(), name.c_str(), 0755) != 0 && errno != EEXIST) ||
          !is_folder(part)) {
        return false;
      }
    }
    if (end == std::string_view::npos) return true;
  }
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  if (path == nullptr || csidl != CSIDL_COMMON_APPDATA) return FALSE;
  const char* setting = std::getenv("IDMINT_DATA_DIR");
  if (setting == nullptr || setting[0] != '/') setting = default_data_folder;
  // As Windows gives it: dot names resolved and names trimmed, so the paths
  // built on it name the folder the calls resolve them to. No storage is
  // taken: running out of it must not move the data folder to a fallback.
  char folder[MAX_PATH + 2];
  if (resolve_dot_segments(setting, '/', true, folder, sizeof folder) < 0) return FALSE;
  // "/x/" names the same folder as "/x"; a lone "/" stays as it is.
  std::size_t length = std::strlen(folder);
  while (length > 1 && folder[length - 1] == '/') --length;
  if (length >= MAX_PATH) return FALSE;
  char text[MAX_PATH] = {};
  std::memcpy(text, folder, length);
  if (!is_folder(text)) {
    if (!create) return FALSE;
    try {
      if (!make_folder_chain(text)) return FALSE;
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
    grant_users_access(text);
  }
  std::memcpy(path, text, length + 1);
  return TRUE;
}

// A link reads as an existing entry that is no folder, whatever it names,
// unless it is one the walk trusts.
DWORD GetFileAttributesA(LPCSTR path_text) {
  if (path_text == nullptr) return INVALID_FILE_ATTRIBUTES;
  narrow_string resolved;
  if (!resolve_as_windows(path_text, resolved)) return INVALID_FILE_ATTRIBUTES;
  const char* path = resolved.c_str();
  if (is_folder(path)) return FILE_ATTRIBUTE_DIRECTORY;
  std::string_view leaf;
  const unique_fd parent = open_parent(path, leaf);
  struct stat info;
  try {
    const narrow_string name(leaf.data(), leaf.size());
    if (parent.get() < 0 ||
        ::fstatat(parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return INVALID_FILE_ATTRIBUTES;
    }
  } catch (const std::bad_alloc&) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return FILE_ATTRIBUTE_NORMAL;
}

namespace {

// The Windows code a caller of CreateDirectoryA tests for each failure.
DWORD creation_error(int error) {
  switch (error) {
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

// A folder that cannot get the access its descriptor asks for is removed
// again: the call fails rather than leave a folder closed to the others.
// "." and ".." are resolved on the text first, as Windows resolves them.
BOOL CreateDirectoryA(LPCSTR path_text, LPSECURITY_ATTRIBUTES attributes) {
  if (path_text == nullptr) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  narrow_string resolved;
  if (!resolve_as_windows(path_text, resolved)) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const char* path = resolved.c_str();
  std::string_view leaf;
  const unique_fd parent = open_parent(path, leaf);
  if (parent.get() < 0) {
    set_last_error(creation_error(errno));
    return FALSE;
  }
  try {
    const narrow_string name(leaf.data(), leaf.size());
    if (::mkdirat(parent.get(), name.c_str(), folder_mode) != 0) {
      set_last_error(creation_error(errno));
      return FALSE;
    }
    const auto* descriptor =
        attributes != nullptr
            ? static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor)
            : nullptr;
    if (descriptor != nullptr && descriptor->Revision == SECURITY_DESCRIPTOR_REVISION &&
        descriptor->open_to_local_users && !grant_users_access(path)) {
      ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
      set_last_error(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  } catch (const std::bad_alloc&) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

}  // namespace idmint::posix

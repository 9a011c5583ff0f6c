// The shell and file-system services of the shared data folders, on POSIX.
//
// The machine-wide application data folder is $IDMINT_DATA_DIR when that is
// set and not empty, else /var/lib/idmint (the FHS place for a program's
// state). Like the Windows one it is open to every local account: when the
// query creates it, it gets the users group's entry of grant_users_access.
#include "identity/access_rights.h"
#include "platform/syscalls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace idmint::posix {
namespace {

constexpr const char* default_data_folder = "/var/lib/idmint";

bool make_folder_chain(char* path) {
  for (char* slash = std::strchr(path + 1, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    *slash = '\0';
    const bool made = ::mkdir(path, 0755) == 0 || errno == EEXIST;
    *slash = '/';
    if (!made) return false;
  }
  return ::mkdir(path, 0755) == 0 || errno == EEXIST;
}

bool is_folder(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  if (path == nullptr || csidl != CSIDL_COMMON_APPDATA) return FALSE;
  const char* folder = std::getenv("IDMINT_DATA_DIR");
  if (folder == nullptr || *folder == '\0') folder = default_data_folder;
  // "/x/" names the same folder as "/x"; a lone "/" stays as it is.
  std::size_t length = std::strlen(folder);
  while (length > 1 && folder[length - 1] == '/') --length;
  if (length >= MAX_PATH) return FALSE;
  char text[MAX_PATH] = {};
  std::memcpy(text, folder, length);
  if (!is_folder(text)) {
    if (!create || !make_folder_chain(text)) return FALSE;
    grant_users_access(text);
  }
  std::memcpy(path, text, length + 1);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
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
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes) {
  if (path == nullptr) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::mkdir(path, 0755) != 0) {
    set_last_error(creation_error(errno));
    return FALSE;
  }
  const auto* descriptor =
      attributes != nullptr
          ? static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor)
          : nullptr;
  if (descriptor != nullptr && descriptor->Revision == SECURITY_DESCRIPTOR_REVISION &&
      descriptor->open_to_local_users && !grant_users_access(path)) {
    ::rmdir(path);
    set_last_error(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace idmint::posix
